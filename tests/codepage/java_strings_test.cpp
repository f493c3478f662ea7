// Names in the ANSI code page that this test runs in (the prefix's locale):
// each reaches main in the three programs, and a running IDE's runCommand,
// as the exact Java string of the name.
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct CodePage {
    UINT number;
    std::vector<std::wstring> names; // file names, relative
};

// An ASCII name arrives as it always did; the others use the characters that
// only their code page holds, C1 bytes (the euro sign in 1252) and, in the
// double-byte code pages, characters whose second byte is ASCII.
const CodePage western{1252, {L"plain.java", L"Caf\u00e9 \u20ac \u0152uvre \u00fe.java"}};
const CodePage greek{1253, {L"plain.java", L"\u0391\u03c1\u03c7\u03b5\u03af\u03bf \u03bb.java"}};
const CodePage cyrillic{1251, {L"plain.java", L"\u0424\u0430\u0439\u043b \u0436\u0401.java"}};
const CodePage japanese{932,
                        {L"plain.java", L"\u30bd", L"x \u8868", L"\u4e88\u5b9a \u8868",
                         L"\u65e5\u672c\u8a9e\u30bd\u30fc\u30b9 \u8868 \uff76\uff85.java"}};
// Names ending in, and holding, characters whose second byte is '' (936,
// 950) or a letter (949).
const CodePage simplifiedChinese{
    936, {L"plain.java", L"\u4e57", L"\u5630 \u573d.java", L"\u4e2d\u6587 \u4e57"}};
const CodePage traditionalChinese{
    950, {L"plain.java", L"\u529f", L"\u8a31 \u5412.java", L"\u7e41\u9ad4 \u529f"}};
const CodePage korean{949, {L"plain.java", L"\uac2e", L"\ud55c\uad6d\uc5b4 \uac2e.java"}};

// The names are this code page's: each converts into it and back exactly.
void expectTheCodePage(const CodePage& page) {
    if (GetACP() != page.number && !getenv("TAVI_TEST_WINEPREFIX"))
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not " << page.number;
    ASSERT_EQ(GetACP(), page.number) << "the prefix's locale gives another ANSI code page";
    for (const std::wstring& name : page.names) {
        char ansi[MAX_PATH];
        BOOL lossy = FALSE;
        int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, ansi,
                                         sizeof ansi, nullptr, &lossy);
        ASSERT_TRUE(length > 0 && !lossy) << "a name outside the code page";
    }
}

std::wstring wide(const std::string& text) {
    std::wstring units(text.size(), L'\0');
    int length =
        MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), &units[0], int(units.size()));
    units.resize(size_t(length > 0 ? length : 0));
    return units;
}

// The program, then the arguments, each in double quotes.
std::wstring commandLine(const std::string& program, const std::vector<std::wstring>& args) {
    std::wstring line = L"\"" + wide(program) + L"\"";
    for (const std::wstring& arg : args)
        line += L" \"" + arg + L"\"";
    return line;
}

struct Program {
    const char* name;
    const char* exe;
    const char* conf;
    bool absolute; // the IDE launchers make the names of existing files absolute
};

const Program programs[] = {{"tavi", "tavi.exe", "tavi.conf", true},
                            {"taviw", "taviw.exe", "tavi.conf", true},
                            {"kaln", "kaln.exe", "kaln.conf", false}};

class NamesReachMain : public testing::TestWithParam<std::tuple<CodePage, Program>> {};

TEST_P(NamesReachMain, AsTheirJavaStrings) {
    const CodePage& page = std::get<0>(GetParam());
    const Program& program = std::get<1>(GetParam());
    expectTheCodePage(page);
    Installation installation = makeInstallation();
    writeFile(installation.bin + "\\" + program.conf,
              "SetJavaHome " + installation.jdk + "\r\nSetJavaVM client\r\n");
    // A name that names an existing file is made absolute by the IDE
    // launchers, through the file system's ANSI calls; the others go as typed.
    std::wstring existing = wide(installation.root) + L"\\" + page.names.back();
    CloseHandle(CreateFileW(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    ProgramRun run = launcherRun(installation, program.exe, {});
    std::vector<std::wstring> args = {wide(quietShell)};
    args.insert(args.end(), page.names.begin(), page.names.end());
    run.wideCommandLine = commandLine(run.program, args);
    run.setEnv = {{"PATH", fixedPath}};
    RunResult result = runProgram(run);
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<std::wstring> expected(page.names.begin(), page.names.end() - 1);
    expected.push_back(program.absolute ? existing : page.names.back());
    EXPECT_EQ(javaStrings(vmMainArguments(readVmRecord(installation.record))), expected);
}

class NamesReachRunCommand : public testing::TestWithParam<CodePage> {};

TEST_P(NamesReachRunCommand, AsTheirJavaStrings) {
    const CodePage& page = GetParam();
    expectTheCodePage(page);
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    ProgramRun handOff = desktopRun(desktop, "tavi.exe", {});
    handOff.wideCommandLine = commandLine(handOff.program, page.names);
    RunningProgram launcher(handOff);
    DWORD handedOff = launcher.processId();
    RunResult result = launcher.finish(60000);
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<std::wstring> expected;
    for (const std::wstring& name : page.names)
        expected.push_back(L"Open(\"" + wide(desktop.start) + L"\\" + name + L"\")");
    waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
        return commandsRun(events, ide.pid()).size() >= expected.size();
    });
    EXPECT_EQ(javaStrings(commandsRun(desktop.record(), ide.pid())), expected);
    EXPECT_FALSE(createdVm(desktop.record(), handedOff)) << "the hand-off started a VM";
}

std::string programName(const testing::TestParamInfo<std::tuple<CodePage, Program>>& info) {
    return std::get<1>(info.param).name;
}

std::string namesName(const testing::TestParamInfo<CodePage>&) {
    return "names";
}

// Each code page runs in a prefix of its own: a filter on the prefix of
// these names picks its tests.
#define TAVI_CODE_PAGE_TESTS(prefix, page)                                                         \
    INSTANTIATE_TEST_SUITE_P(prefix, NamesReachMain,                                               \
                             testing::Combine(testing::Values(page), testing::ValuesIn(programs)), \
                             programName);                                                         \
    INSTANTIATE_TEST_SUITE_P(prefix, NamesReachRunCommand, testing::Values(page), namesName)

TAVI_CODE_PAGE_TESTS(cp1252, western);
TAVI_CODE_PAGE_TESTS(cp1253, greek);
TAVI_CODE_PAGE_TESTS(cp1251, cyrillic);
TAVI_CODE_PAGE_TESTS(cp932, japanese);
TAVI_CODE_PAGE_TESTS(cp936, simplifiedChinese);
TAVI_CODE_PAGE_TESTS(cp950, traditionalChinese);
TAVI_CODE_PAGE_TESTS(cp949, korean);

} // namespace
