// The real launchers given Java homes of either layout, of both and of none:
// the VM library they load and the class path the VM receives, as the
// stand-in VM recorded them, and what they say on the way.
#include "installation.h"
#include "test_support.h"
#include "vm_record.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The stand-in records the path it was loaded from.
const char* const recordLibrary = "record-library=1\r\n";
const char* const laterJvmCfg = "-server KNOWN\n-client IGNORE\n";
const char* const laterLayoutLine = "Java home layout is JDK 9 and later\n";

// The base from which the other fixture homes are derived. It sets up a server VM alone, and j2se
// keeps its default, which laterSdk has to switch off.
FixtureSdk j2seSdk() {
    FixtureSdk sdk;
    sdk.jvmCfg = "-server KNOWN\n";
    sdk.vmDirectories = {"server"};
    sdk.settings = recordLibrary;
    return sdk;
}

// Both switches are needed: jdk9 adds the later layout and j2se = false takes the older one away.
// Setting jdk9 alone gives the mixed home of makeBoth.
FixtureSdk laterSdk() {
    FixtureSdk sdk = j2seSdk();
    sdk.jvmCfg = laterJvmCfg;
    sdk.j2se = false;
    sdk.jdk9 = true;
    return sdk;
}

void makeJ2se(const std::string& jdk) {
    makeFixtureSdk(jdk, j2seSdk());
}

void makeLater(const std::string& jdk) {
    makeFixtureSdk(jdk, laterSdk());
}

void makeBoth(const std::string& jdk) {
    FixtureSdk sdk = j2seSdk();
    sdk.jdk9 = true;
    makeFixtureSdk(jdk, sdk);
}

// The SDK's tools without any runtime.
void makeNeither(const std::string& jdk) {
    // Two bytes are enough for these stubs, since the files have to exist but are not run. The
    // home has a java.exe and a tools.jar, yet the launchers are expected to ask for another one.
    writeFile(jdk + "\\bin\\java.exe", "MZ");
    writeFile(jdk + "\\lib\\tools.jar", "PK");
}

// A stand-alone runtime of the J2SE era: its java.exe in bin, but its
// jvm.cfg in lib\<architecture>.
void makeRuntimeAlone(const std::string& jdk) {
    writeFile(jdk + "\\bin\\java.exe", "MZ");
    // The four characters dropped are the length of "\jre". The rest still begins with a
    // backslash, so it can be appended to the home directly.
    writeFile(jdk + archJvmCfg().substr(4), "-server KNOWN\n"); // lib\<architecture>\jvm.cfg
    copyFile(standinDirectory() + "\\jvm.dll", jdk + "\\bin\\server\\jvm.dll");
}

// jvm.cfg lists only a VM that the home does not have.
void makeLaterWithoutItsVm(const std::string& jdk) {
    // The library is put in the client directory, while jvm.cfg marks client as IGNORE and server
    // as KNOWN. The home is therefore recognised as a later one, but its default VM cannot be
    // found.
    FixtureSdk sdk = laterSdk();
    sdk.vmDirectories = {"client"};
    makeFixtureSdk(jdk, sdk);
}

// The runtime of an SDK without its tools.jar: still a J2SE home.
void makeJ2seWithoutTools(const std::string& jdk) {
    makeJ2se(jdk);
    DeleteFileA((jdk + "\\lib\\tools.jar").c_str());
}

// A later home that someone gave a tools.jar.
void makeLaterWithTools(const std::string& jdk) {
    makeLater(jdk);
    writeFile(jdk + "\\lib\\tools.jar", "PK");
}

// Selects the branch of the test: launched checks what the VM recorded, prompt cancels the Java
// home dialog and expects exit code 1, and noVm answers the error box and expects exit code 2.
enum class End { launched, prompt, noVm };

struct HomeCase {
    const char* name;
    // Fills an absent directory. The test removes the installation's own home before the call, so
    // the files made here are the only ones there.
    void (*make)(const std::string& jdk);
    End end;
    std::string library;  // below the home
    std::string archives; // the SDK's class path entries after the IDE's; {jdk} expands
    std::string layoutLine;
    std::string err; // {jdk} expands
};

void PrintTo(const HomeCase& c, std::ostream* out) {
    *out << c.name;
}

// Both entries are expected for a J2SE home even when tools.jar is missing, as the
// j2se_without_tools case shows: they follow from the layout and not from the files present.
const char* const sdkArchives = "{jdk}\\lib\\tools.jar;{jdk}\\lib\\dt.jar";

// A home of both layouts counts as J2SE, with no layout line and the VM below jre. A later home
// given a tools.jar stays a later home, and gets that one archive without dt.jar.
const HomeCase homeCases[] = {
    {"j2se", makeJ2se, End::launched, "\\jre\\bin\\server\\jvm.dll", sdkArchives, "", ""},
    {"jdk9", makeLater, End::launched, "\\bin\\server\\jvm.dll", "", laterLayoutLine, ""},
    {"both_is_j2se", makeBoth, End::launched, "\\jre\\bin\\server\\jvm.dll", sdkArchives, "", ""},
    {"neither", makeNeither, End::prompt, "", "", "", ""},
    {"j2se_runtime_alone", makeRuntimeAlone, End::prompt, "", "", "", ""},
    {"jdk9_missing_vm", makeLaterWithoutItsVm, End::noVm, "", "", laterLayoutLine,
     "WARNING: Cannot find default VM \"server\" at {jdk}\n"
     "ERROR: Cannot find VM at: {jdk}\nAborting!\n"},
    {"j2se_without_tools", makeJ2seWithoutTools, End::launched, "\\jre\\bin\\server\\jvm.dll",
     sdkArchives, "", ""},
    {"jdk9_with_tools", makeLaterWithTools, End::launched, "\\bin\\server\\jvm.dll",
     "{jdk}\\lib\\tools.jar", laterLayoutLine, ""},
};

struct ProgramCase {
    const char* name;
    const char* program;
    const char* conf;
    const char* classPathOption; // the option that carries the class path
    // The IDE launchers hand the entry on relative to bin, while kaln puts the bin directory in
    // front. The configuration writes it with forward slashes and the VM receives backslashes.
    const char* ideEntry;        // the configuration's archive, as the VM receives it
};

const ProgramCase programCases[] = {
    {"tavi", "tavi.exe", "tavi.conf", "-Dtavi.class.path=", "..\\lib\\ide.jar"},
    {"taviw", "taviw.exe", "tavi.conf", "-Dtavi.class.path=", "..\\lib\\ide.jar"},
    {"kaln", "kaln.exe", "kaln.conf", "-Djava.class.path=", "{bin}\\..\\lib\\ide.jar"},
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The -verbose lines between the options and the VM's path: the layout's.
std::string lineBeforeVmPath(const std::string& out) {
    std::vector<std::string> lines = linesOf(withoutDiscoveryLines(out));
    // The loop starts at 1 because it looks at the line before. If that line is an option, no
    // layout was reported and the result is empty. Otherwise the line is returned with its newline
    // restored, to match laterLayoutLine.
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].rfind("JVM path is ", 0) == 0)
            return lines[i - 1].rfind("JNI Option: ", 0) == 0 ? "" : lines[i - 1] + "\n";
    return "<no JVM path line>";
}

std::string optionWithPrefix(const std::vector<std::string>& options, const std::string& prefix) {
    for (const std::string& option : options)
        if (option.rfind(prefix, 0) == 0)
            return option;
    // A visible marker makes a missing option show up as such in the failed comparison. An option
    // that is present with an empty value comes back as its bare prefix.
    return "<none>";
}

class JavaHomeLayouts : public testing::TestWithParam<std::tuple<HomeCase, ProgramCase>> {};

TEST_P(JavaHomeLayouts, GiveTheVmLibraryAndClassPathOfTheLayoutFound) {
    const HomeCase& c = std::get<0>(GetParam());
    const ProgramCase& p = std::get<1>(GetParam());
    Installation installation = makeInstallation(j2seSdk());
    // makeInstallation has already built a J2SE home here. If it stayed, the cases "neither" and
    // "jdk9" would still find its jre and test the wrong layout.
    removeTree(installation.jdk);
    c.make(installation.jdk);
    std::vector<std::pair<std::string, std::string>> places = {{"jdk", installation.jdk},
                                                               {"bin", installation.bin}};
    writeFile(installation.bin + "\\" + p.conf, "SetJavaHome " + installation.jdk +
                                                    "\r\nSetJavaVM server\r\n"
                                                    "AddJavaLibFile ../lib/ide.jar\r\n");
    ProgramRun run = launcherRun(installation, p.program, {"-verbose"});
    run.setEnv = {{"PATH", fixedPath}};
    std::string err = expand(c.err, places);

    if (c.end == End::prompt) {
        RunningProgram program(run);
        ASSERT_TRUE(program.started());
        // The dialog is found by process id, so the launcher has to be running, which is why this
        // branch uses RunningProgram. Button 2 is IDCANCEL, and finish() can return once the
        // dialog is gone.
        ProbeReport prompt = runProbe({"dialog", std::to_string(program.processId()), "click=2"});
        RunResult result = program.finish();
        EXPECT_EQ(prompt.exitCode, 0u) << "no prompt for the Java home";
        EXPECT_EQ(result.exitCode, 1u);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(readVmRecord(installation.record).empty());
        return;
    }
    if (c.end == End::noVm) {
        BoxedRun boxed = runAnsweringBox(run);
        // The first sentence is 38 characters long, full stop included. Whatever the box says
        // after it is not compared.
        EXPECT_EQ(boxed.box.value("text").substr(0, 38), "Unable to find a Java Virtual Machine.");
        EXPECT_EQ(boxed.result.exitCode, 2u);
        EXPECT_EQ(boxed.result.err, err);
        EXPECT_TRUE(readVmRecord(installation.record).empty());
        return;
    }

    RunResult result = runProgram(run);
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    EXPECT_EQ(result.err, err);
    std::vector<VmEvent> events = readVmRecord(installation.record);
    const VmEvent* library = firstEvent(events, "library");
    ASSERT_TRUE(library) << "no VM was created";
    std::string expectedLibrary = installation.jdk + c.library;
    EXPECT_EQ(library->fields, std::vector<std::string>{expectedLibrary});
    // For jdk9_with_tools under tavi the option becomes
    // -Dtavi.class.path=..\lib\ide.jar;{jdk}\lib\tools.jar, with {jdk} expanded. Where the case
    // has no archives the semicolon is left out too.
    std::string classPath = expand(p.ideEntry, places);
    if (!c.archives.empty())
        classPath += ";" + expand(c.archives, places);
    EXPECT_EQ(optionWithPrefix(vmOptions(events), p.classPathOption),
              p.classPathOption + classPath);
    EXPECT_EQ(lineBeforeVmPath(result.out), c.layoutLine);
    EXPECT_NE(result.out.find("JVM path is " + expectedLibrary + "\n"), std::string::npos)
        << result.out;
}

// Eight homes and three programs give 24 tests, named like jdk9_kaln.
INSTANTIATE_TEST_SUITE_P(Homes, JavaHomeLayouts,
                         testing::Combine(testing::ValuesIn(homeCases),
                                          testing::ValuesIn(programCases)),
                         [](const testing::TestParamInfo<std::tuple<HomeCase, ProgramCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------------------
// A later VM's own dependencies lie in bin, the directory above its own.

struct LaterDependencyCase {
    const char* name;
    bool decoyOnPath;
};

class LaterVmDependency : public testing::TestWithParam<LaterDependencyCase> {};

TEST_P(LaterVmDependency, IsFoundInBin) {
    FixtureSdk sdk = laterSdk();
    sdk.dependentVm = true;
    Installation installation = makeInstallation(sdk);
    writeFile(installation.bin + "\\tavi.conf",
              "SetJavaHome " + installation.jdk + "\r\nSetJavaVM server\r\n");
    ProgramRun run = launcherRun(installation, "tavi.exe", {"-nomsgbox"});
    run.setEnv = {{"PATH", fixedPath}};
    if (GetParam().decoyOnPath) {
        std::string decoys = installation.root + "\\decoys";
        copyFile(standinDirectory() + R"(\decoy\standin_runtime.dll)",
                 decoys + "\\standin_runtime.dll");
        // This replaces the whole list set above, so the fixed PATH has to be repeated. The decoys
        // come first in it, where a search by PATH would meet them before anything else.
        run.setEnv = {{"PATH", decoys + ";" + fixedPath}};
    }
    RunResult result = runProgram(run);
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<VmEvent> events = readVmRecord(installation.record);
    const VmEvent* runtime = firstEvent(events, "runtime");
    ASSERT_TRUE(runtime);
    // Both cases expect the same record: a library of the same name at the front of PATH must not
    // change which runtime the VM gets.
    EXPECT_EQ(runtime->fields, std::vector<std::string>{"jre-bin"});
}

INSTANTIATE_TEST_SUITE_P(Cases, LaterVmDependency,
                         testing::Values(LaterDependencyCase{"alone", false},
                                         LaterDependencyCase{"decoy_on_path", true}),
                         [](const testing::TestParamInfo<LaterDependencyCase>& info) {
                             return info.param.name;
                         });

} // namespace
