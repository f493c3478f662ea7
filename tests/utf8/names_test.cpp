// Names in any script, in the build whose programs take UTF-8 as their ANSI
// code page: a file name, the starting directory, the Java home and a
// hand-off, each reaching the VM (and the running IDE) as the exact Java
// string. This test program carries the programs' manifest, so that the test
// bench's ANSI calls take the same UTF-8 names; the launchers are started
// with their command lines in UTF-16, as the shell starts them.
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Script {
    const char* name;
    std::string text; // UTF-8
};

void PrintTo(const Script& script, std::ostream* os) {
    *os << script.name;
}

// Each row has characters of one script beside a blank; the emoji lies
// outside the Basic Multilingual Plane, a surrogate pair in UTF-16 and four
// bytes in UTF-8, which modified UTF-8 writes otherwise.
const Script scripts[] = {
    {"greek", u8"\u0391\u03c1\u03c7\u03b5\u03af\u03bf \u03bb\u03cc\u03b3\u03bf\u03c5"},
    {"cyrillic", u8"\u0424\u0430\u0439\u043b \u0436\u0451\u0448"},
    {"cjk", u8"\u65e5\u672c\u8a9e \u6587\u4ef6\u8868"},
    {"emoji", u8"Notes \U0001F600 \U0001F4C1"},
};

struct Program {
    const char* exe;
    const char* conf;
    bool absolute; // the IDE launchers make the names of existing files absolute
};

const Program programs[] = {{"tavi.exe", "tavi.conf", true},
                            {"taviw.exe", "tavi.conf", true},
                            {"kaln.exe", "kaln.conf", false}};

class NamesInAnyScript : public testing::TestWithParam<Script> {
  protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), UINT(CP_UTF8))
            << "the manifest's UTF-8 code page is not honoured: these tests need Windows 10 1903 "
               "or later, or Wine 8";
    }
};

std::vector<std::string> mainArguments(const Installation& installation) {
    return vmMainArguments(readVmRecord(installation.record));
}

TEST_P(NamesInAnyScript, FileNameReachesMain) {
    Installation installation = makeInstallation();
    std::string name = GetParam().text + ".java";
    ASSERT_TRUE(writeFile(installation.root + "\\" + name, ""));
    for (const Program& program : programs) {
        SCOPED_TRACE(program.exe);
        writeFile(installation.bin + "\\" + program.conf,
                  "SetJavaHome " + installation.jdk + "\r\nSetJavaVM client\r\n");
        RunResult result = runProgram(launcherRun(installation, program.exe, {name}));
        ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
        std::string expected = program.absolute ? installation.root + "\\" + name : name;
        EXPECT_EQ(mainArguments(installation), std::vector<std::string>{expected});
        DeleteFileA(installation.record.c_str());
    }
}

// Relative names resolve against the directory the user started from, and
// the IDE learns that directory.
TEST_P(NamesInAnyScript, StartingDirectoryReachesTheVm) {
    Installation installation = makeInstallation();
    std::string start = installation.root + "\\" + GetParam().text;
    ASSERT_TRUE(writeFile(start + "\\a.java", ""));
    writeFile(installation.bin + "\\tavi.conf",
              "SetJavaHome " + installation.jdk + "\r\nSetJavaVM client\r\n");
    ProgramRun run = launcherRun(installation, "tavi.exe", {"a.java"});
    run.workDir = start;
    RunResult result = runProgram(run);
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<VmEvent> events = readVmRecord(installation.record);
    EXPECT_EQ(vmMainArguments(events), std::vector<std::string>{start + "\\a.java"});
    std::vector<std::string> options = vmOptions(events);
    EXPECT_NE(std::find(options.begin(), options.end(), "-Dide.startingcwd=" + start),
              options.end());
}

// The configuration file is UTF-8 in this build; the VM is loaded from the
// home it names and the SDK's archive is on the class path.
TEST_P(NamesInAnyScript, JavaHomeIsWhereTheVmIsLoadedFrom) {
    Installation installation = makeInstallation();
    std::string home = installation.root + "\\" + GetParam().text;
    FixtureSdk sdk;
    sdk.settings = "record-library=1\r\n";
    makeFixtureSdk(home, sdk);
    std::string vm = home + "\\jre\\bin\\client\\jvm.dll";
    for (const Program& program : programs) {
        SCOPED_TRACE(program.exe);
        writeFile(installation.bin + "\\" + program.conf,
                  "SetJavaHome " + home + "\r\nSetJavaVM client\r\n");
        RunResult result = runProgram(launcherRun(installation, program.exe, {"-verbose"}));
        ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
        EXPECT_NE(result.out.find("JVM path is " + vm + "\n"), std::string::npos) << result.out;
        std::vector<VmEvent> events = readVmRecord(installation.record);
        const VmEvent* library = firstEvent(events, "library");
        ASSERT_TRUE(library);
        EXPECT_EQ(library->fields.at(0), vm);
        std::string tools = home + "\\lib\\tools.jar";
        bool onClassPath = false;
        for (const std::string& option : vmOptions(events))
            onClassPath = onClassPath || option.find(tools) != std::string::npos;
        EXPECT_TRUE(onClassPath) << "no class path option names " << tools;
        DeleteFileA(installation.record.c_str());
    }
}

TEST_P(NamesInAnyScript, HandOffReachesTheRunningIde) {
    Desktop desktop = makeDesktop();
    std::string name = GetParam().text + ".java";
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    RunningProgram launcher(desktopRun(desktop, "tavi.exe", {name}));
    DWORD handedOff = launcher.processId();
    RunResult result = launcher.finish(60000);
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<std::string> expected = {openCommand(desktop.start + "\\" + name)};
    waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
        return !commandsRun(events, ide.pid()).empty();
    });
    EXPECT_EQ(commandsRun(desktop.record(), ide.pid()), expected);
    ide.stop();
    EXPECT_FALSE(createdVm(desktop.record(), handedOff)) << "the hand-off started a VM";
}

// A name of 187 CJK characters takes 561 bytes in UTF-8: its command is
// longer than older launchers took, and the file still reaches the IDE.
TEST(LongNameInAnyScript, HandOffReachesTheRunningIde) {
    ASSERT_EQ(GetACP(), UINT(CP_UTF8));
    Desktop desktop = makeDesktop();
    std::string name;
    for (int i = 0; i < 187; ++i)
        name += i % 2 ? u8"\u6587" : u8"\u65e5";
    name += ".java";
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    FinishedRun second = runToEnd(desktopRun(desktop, "tavi.exe", {name}));
    EXPECT_EQ(second.result.exitCode, 0u) << second.result.out << second.result.err;
    std::vector<VmEvent> events = desktop.record();
    std::vector<std::string> expected = {openCommand(desktop.start + "\\" + name)};
    EXPECT_EQ(commandsRun(events, ide.pid()), expected);
    EXPECT_FALSE(createdVm(events, second.pid)) << "the file did not reach the running IDE";
}

INSTANTIATE_TEST_SUITE_P(Scripts, NamesInAnyScript, testing::ValuesIn(scripts),
                         [](const testing::TestParamInfo<Script>& info) {
                             return info.param.name;
                         });

} // namespace
