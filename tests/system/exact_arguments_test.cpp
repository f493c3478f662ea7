// File names that the ANSI code page holds only as look-alikes, given to the
// real programs on a Unicode command line, as the shell gives a downloaded
// file's name: a best-fit quote or backslash would split the name into
// options, so the programs refuse such an argument before anything runs. A
// name that converts exactly still works.
#include "installation.h"
#include "test_support.h"
#include "vm_record.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

std::wstring widened(const std::string& text) {
    int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], length);
    wide.resize(size_t(length - 1));
    return wide;
}

std::string narrowed(const std::wstring& text) {
    int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size_t(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrow[0], length, nullptr, nullptr);
    narrow.resize(size_t(length - 1));
    return narrow;
}

const char* const refusal = "An argument cannot be passed on as it was given: this system's code "
                            "page has no form for some of its characters (shown as ?).\nArgument: ";

struct NameCase {
    const char* name;
    std::vector<std::wstring> arguments;
    std::string shown; // in the message: the first refused; "" where the launch goes on
};

struct NameRun {
    NameCase c;
    const char* program;
};

void PrintTo(const NameRun& run, std::ostream* os) {
    *os << run.c.name << " " << run.program;
}

class LossyName : public testing::TestWithParam<NameRun> {};

TEST_P(LossyName, IsRefusedBeforeAnythingRuns) {
    const NameCase& c = GetParam().c;
    const std::string program = GetParam().program;
    Installation installation = makeInstallation();
    std::string start = installation.root + "\\work";
    makeDirectories(start);
    bool kaln = program == "kaln.exe";
    writeFile(installation.bin + (kaln ? "\\kaln.conf" : "\\tavi.conf"),
              "SetJavaHome " + installation.jdk + "\r\n");
    ProgramRun run;
    run.program = installLauncher(installation, program);
    run.workDir = start;
    run.setEnv = {{"PATH", fixedPath}};
    run.wideCommandLine =
        L"\"" + widened(run.program) + L"\"" + (kaln ? L"" : L" " + widened(quietShell));
    for (const std::wstring& argument : c.arguments)
        run.wideCommandLine += L" \"" + argument + L"\"";

    if (c.shown.empty()) {
        // kaln passes a name on as typed; the IDE launchers make it absolute
        // against the user's directory. main gets the name's own Java string.
        std::vector<std::wstring> names;
        for (const std::wstring& argument : c.arguments) {
            writeFile(start + "\\" + narrowed(argument), "class A {}");
            names.push_back((kaln ? L"" : widened(start) + L"\\") + argument);
        }
        RunResult result = runProgram(run);
        EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
        std::vector<std::wstring> received;
        for (const std::string& arg : vmMainArguments(readVmRecord(installation.record)))
            received.push_back(javaStringOf(arg));
        EXPECT_EQ(received, names);
        return;
    }
    BoxedRun boxed = runAnsweringBox(run);
    EXPECT_EQ(boxed.box.value("text"), refusal + c.shown);
    EXPECT_EQ(boxed.result.exitCode, 17u) << boxed.result.out << boxed.result.err;
    EXPECT_FALSE(fileExists(installation.record)) << "a VM was loaded";
}

std::vector<NameRun> nameRuns() {
    const std::vector<NameCase> cases = {
        // U+FF02 FULLWIDTH QUOTATION MARK: best fit '"'.
        {"fullwidth_quotation_mark",
         {L"x\xFF02 -J-agentpath:\\\\host\\share\\a.dll \xFF02.java"},
         "x? -J-agentpath:\\\\host\\share\\a.dll ?.java"},
        // U+FF3C FULLWIDTH REVERSE SOLIDUS: best fit '\'.
        {"fullwidth_reverse_solidus", {L"..\xFF3C..\xFF3Cwin.ini"}, "..?..?win.ini"},
        // U+2033 DOUBLE PRIME: a quote's look-alike on Windows.
        {"double_prime", {L"say \x2033hi\x2033.java"}, "say ?hi?.java"},
        // The first that cannot pass is named, after one that can and
        // before another that cannot.
        {"first_of_two_refused", {L"fine.java", L"a\xFF3C.java", L"b\x2033.java"}, "a?.java"},
        // The ANSI code page of the tests (1252) holds e-acute and the euro
        // sign exactly.
        {"exact_non_ascii", {L"caf\xE9 \x20AC.java", L"na\xEFve.java"}, ""},
    };
    std::vector<NameRun> runs;
    for (const NameCase& c : cases)
        for (const char* program : {"tavi.exe", "taviw.exe", "kaln.exe"})
            runs.push_back(NameRun{c, program});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Cases, LossyName, testing::ValuesIn(nameRuns()),
                         [](const testing::TestParamInfo<NameRun>& info) {
                             std::string program = info.param.program;
                             return std::string(info.param.c.name) + "_" +
                                    program.substr(0, program.size() - 4);
                         });

} // namespace
