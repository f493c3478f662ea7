// Names in a double-byte ANSI code page (the prefix's locale), whose
// characters' second byte can be a '\' or a letter: names ending in such a
// character and holding it in the middle reach the VM whole through the
// configuration, the update and restart lines, "-startingcwd:" and an
// installation below such a folder.
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct DoubleBytePage {
    const char* name;
    UINT number;
    // Three characters whose second byte is '\'; none in 949, whose second
    // bytes are letters and bytes above 0x80 only.
    std::vector<std::wstring> backslashEnded;
    std::wstring secondByteW; // a character whose second byte is 'W'
};

const DoubleBytePage japanese{"japanese", 932, {L"\u8868", L"\u30bd", L"\u4e88"}, L"\u30b8"};
const DoubleBytePage simplifiedChinese{
    "simplified_chinese", 936, {L"\u4e57", L"\u5630", L"\u573d"}, L"\u4e44"};
const DoubleBytePage traditionalChinese{
    "traditional_chinese", 950, {L"\u529f", L"\u8a31", L"\u5412"}, L"\u4e0a"};
const DoubleBytePage korean{"korean", 949, {}, L"\uac2e"};

void PrintTo(const DoubleBytePage& page, std::ostream* out) {
    *out << page.number;
}

std::string ansi(const std::wstring& text) {
    char bytes[4 * MAX_PATH];
    BOOL lossy = FALSE;
    int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, bytes,
                                     sizeof bytes, nullptr, &lossy);
    return length > 0 && !lossy ? std::string(bytes) : std::string("<not in the code page>");
}

std::wstring wide(const std::string& text) {
    std::wstring units(text.size(), L'\0');
    int length =
        MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), &units[0], int(units.size()));
    units.resize(size_t(length > 0 ? length : 0));
    return units;
}

// The run time's rule for one argument, on UTF-16 text, where a '\\' is
// always a backslash.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring text = L"\"";
    size_t backslashes = 0;
    for (wchar_t unit : argument) {
        if (unit == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(unit == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        text += unit;
        backslashes = 0;
    }
    return text.append(backslashes * 2, L'\\') + L"\"";
}

std::wstring commandLine(const std::string& program, const std::vector<std::wstring>& args) {
    std::wstring line = L"\"" + wide(program) + L"\"";
    for (const std::wstring& arg : args)
        line += L" " + quoted(arg);
    return line;
}

// The bench quotes ANSI arguments byte by byte; these go in UTF-16.
ProgramRun quotedWide(ProgramRun run) {
    std::vector<std::wstring> args;
    for (const std::string& arg : run.args)
        args.push_back(wide(arg));
    run.wideCommandLine = commandLine(run.program, args);
    return run;
}

bool holds(const std::vector<std::string>& options, const std::string& option) {
    return std::find(options.begin(), options.end(), option) != options.end();
}

bool anyHolds(const std::vector<std::string>& options, const std::string& part) {
    for (const std::string& option : options)
        if (option.find(part) != std::string::npos)
            return true;
    return false;
}

class DoubleByteNames : public testing::TestWithParam<DoubleBytePage> {
  protected:
    void SetUp() override {
        const DoubleBytePage& page = GetParam();
        if (GetACP() != page.number && !getenv("TAVI_TEST_WINEPREFIX"))
            GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not " << page.number;
        ASSERT_EQ(GetACP(), page.number) << "the prefix's locale gives another ANSI code page";
    }
    // The i-th character ending in '\' as ANSI text.
    std::string ended(size_t i) const { return ansi(GetParam().backslashEnded.at(i)); }
};

// The code pages where a second byte can be '\', and those where it can be a
// letter.
class BackslashSecondBytes : public DoubleByteNames {};
class LetterSecondBytes : public DoubleByteNames {};
// One at a time in the prefix: a DDE broadcast reaches every window there.
class HandOffSecondBytes : public DoubleByteNames {};

// A launch that prompts for a Java home is ended at the limit and named.
const DWORD launchLimit = 10000;

// The Java home, a library folder and an archive, each ending in such a
// character, reach the VM; the Java home is taken without a prompt.
TEST_P(BackslashSecondBytes, ConfigurationPathsEndingInTheCharacter) {
    Installation installation = makeInstallation();
    std::string home = installation.root + "\\jdk" + ended(0);
    FixtureSdk sdk;
    sdk.settings = "record-library=1\r\n";
    makeFixtureSdk(home, sdk);
    std::string libraries = installation.root + "\\lib " + ended(1);
    ASSERT_TRUE(writeFile(libraries + "\\a.jar", ""));
    std::string archive = installation.root + "\\x" + ended(2) + "y\\" + ended(2) + ".jar";
    ASSERT_TRUE(writeFile(archive, ""));
    for (const char* program : {"tavi.exe", "kaln.exe"}) {
        SCOPED_TRACE(program);
        std::string conf = std::string(program) == "tavi.exe" ? "tavi.conf" : "kaln.conf";
        writeFile(installation.bin + "\\" + conf,
                  "SetJavaHome " + home + "\r\nSetJavaVM client\r\nAddJavaLibPath " + libraries +
                      "\r\nAddJavaLibFile " + archive + "\r\n");
        RunResult result = runProgram(quotedWide(launcherRun(installation, program, {})),
                                      launchLimit, "a VM, not a prompt");
        ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
        std::vector<VmEvent> events = readVmRecord(installation.record);
        const VmEvent* library = firstEvent(events, "library");
        ASSERT_TRUE(library);
        EXPECT_EQ(library->fields.at(0), home + "\\jre\\bin\\client\\jvm.dll");
        std::vector<std::string> options = vmOptions(events);
        EXPECT_TRUE(anyHolds(options, libraries + "\\a.jar")) << "no class path names a.jar";
        EXPECT_TRUE(anyHolds(options, archive)) << "no class path names " << archive;
        DeleteFileA(installation.record.c_str());
    }
}

// With updates pending, the update process gets the launcher's arguments
// one for one; an argument's text never becomes an option there.
TEST_P(BackslashSecondBytes, UpdateProcessGetsTheArguments) {
    const std::vector<std::wstring>& c = GetParam().backslashEnded;
    Installation installation = makeInstallation();
    writeFile(installation.bin + "\\tavi.conf",
              "SetJavaHome " + installation.jdk +
                  "\r\nSetJavaVM client\r\nSetUpdateMainClass ferrant.update.Installer\r\n"
                  "SetUpdateClassPath ../lib/up.jar\r\n");
    writeFile(installation.root + "\\lib\\deferred-updates.xml", "<updates/>");
    std::vector<std::wstring> names = {L"C:\\work\\my " + c[0], L"x -debug y", c[2] + L" " + c[1],
                                       c[1] + L"\\" + c[0] + L"\\"};
    ProgramRun run = launcherRun(installation, "tavi.exe", {});
    std::vector<std::wstring> args = {L"-J-Dno.shell.integration=true", L"-multi"};
    args.insert(args.end(), names.begin(), names.end());
    run.wideCommandLine = commandLine(run.program, args);
    RunResult result = runProgram(run);
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    std::vector<VmEvent> events = readVmRecord(installation.record);
    std::vector<unsigned long> updaters;
    for (const VmEvent* call : eventsNamed(events, "commandLine"))
        if (call->fields[0].find(" -update --SetMainClass=") != std::string::npos)
            updaters.push_back(call->pid);
    ASSERT_EQ(updaters.size(), 1u);
    std::vector<VmEvent> own = eventsOf(events, updaters[0]);
    EXPECT_EQ(javaStrings(vmMainArguments(own)), names);
    EXPECT_FALSE(anyHolds(vmOptions(own), "-Xrunjdwp")) << "an argument became -debug";
}

// A starting directory ending in such a character: a relative name is made
// absolute below it, given as "-startingcwd:" and after a restart.
TEST_P(BackslashSecondBytes, StartingDirectoryEndingInTheCharacter) {
    Desktop desktop = makeDesktop();
    std::string start = desktop.installation.root + "\\i1\\" + ended(2) + " " + ended(0);
    std::string name = "a" + ended(1) + ".java";
    ASSERT_TRUE(writeFile(start + "\\" + name, ""));

    ProgramRun given = desktopRun(desktop, "tavi.exe", {quietShell, "-startingcwd:" + start, name});
    RunResult result = runProgram(given);
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<VmEvent> events = desktop.record();
    EXPECT_EQ(javaStrings(vmMainArguments(events)),
              std::vector<std::wstring>{wide(start + "\\" + name)});
    EXPECT_TRUE(holds(vmOptions(events), "-Dide.startingcwd=" + start));
    DeleteFileA(desktop.installation.record.c_str());

    // The restart after a browse.
    writeFile(desktop.conf,
              "SetJavaHome " + desktop.installation.root + "\\nowhere\r\nSetJavaVM client\r\n");
    ProgramRun browsing = desktopRun(desktop, "taviw.exe", {quietShell, name, "b c"});
    browsing.workDir = start;
    RunningProgram first(quotedWide(browsing));
    ASSERT_TRUE(browseForJavaHome(desktop, first.processId()));
    EXPECT_EQ(first.finish().exitCode, 0u);
    unsigned long restarted = 0;
    waitForRecord(desktop, [&](const std::vector<VmEvent>& recorded) {
        for (const VmEvent* destroyed : eventsNamed(recorded, "destroyed"))
            restarted = destroyed->pid;
        return restarted != 0;
    });
    EXPECT_TRUE(waitForProgramsStartedBy(first.processId())) << "the restarted launcher";
    ASSERT_NE(restarted, 0u) << "no restarted IDE";
    std::vector<VmEvent> own = eventsOf(desktop.record(), restarted);
    EXPECT_EQ(javaStrings(vmMainArguments(own)),
              (std::vector<std::wstring>{wide(start + "\\" + name), L"b c"}));
    EXPECT_TRUE(holds(vmOptions(own), "-Dide.startingcwd=" + start));
}

// The three programs in an installation whose bin folder ends in such a
// character: their configuration is found, kaln's class path is absolute
// below that folder and a relative file name reaches main.
TEST_P(BackslashSecondBytes, InstallationBelowTheCharacter) {
    Installation installation;
    installation.root = freshTestDirectory() + "\\my " + ended(0);
    installation.bin = installation.root + "\\bin" + ended(1);
    installation.jdk = installation.root + "\\jdk";
    installation.record = installation.root + "\\vm-record.txt";
    ASSERT_TRUE(makeDirectories(installation.bin));
    makeFixtureSdk(installation.jdk);
    std::string name = ended(2) + ".java";
    ASSERT_TRUE(writeFile(installation.root + "\\" + name, ""));
    for (const char* program : {"tavi.exe", "taviw.exe", "kaln.exe"}) {
        SCOPED_TRACE(program);
        bool compiler = std::string(program) == "kaln.exe";
        writeFile(installation.bin + (compiler ? "\\kaln.conf" : "\\tavi.conf"),
                  "SetJavaHome " + installation.jdk +
                      "\r\nSetJavaVM client\r\nAddJavaLibFile ../lib/k.jar\r\n");
        RunResult result = runProgram(quotedWide(launcherRun(installation, program, {name})),
                                      launchLimit, "a VM, not a prompt");
        ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
        std::vector<VmEvent> events = readVmRecord(installation.record);
        // kaln passes its arguments as typed.
        EXPECT_EQ(
            javaStrings(vmMainArguments(events)),
            std::vector<std::wstring>{wide(compiler ? name : installation.root + "\\" + name)});
        if (compiler) {
            std::vector<std::string> options = vmOptions(events);
            ASSERT_FALSE(options.empty());
            EXPECT_EQ(options.back().rfind(
                          "-Djava.class.path=" + installation.bin + "\\..\\lib\\k.jar;", 0),
                      0u)
                << options.back();
        }
        DeleteFileA(installation.record.c_str());
    }
}

// Names handed to a running IDE from a directory ending in such a character
// arrive there as its full paths, one command each.
TEST_P(HandOffSecondBytes, NamesReachTheRunningIde) {
    Desktop desktop = makeDesktop();
    std::string start = desktop.installation.root + "\\w " + ended(0);
    ASSERT_TRUE(makeDirectories(start));
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    std::vector<std::string> names = {ended(1), "a " + ended(2) + ".java", ended(0) + "\\x"};
    ProgramRun handOff = desktopRun(desktop, "tavi.exe", names);
    handOff.workDir = start;
    RunningProgram launcher(quotedWide(handOff));
    DWORD handedOff = launcher.processId();
    RunResult result = launcher.finish(60000);
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<std::wstring> expected;
    for (const std::string& name : names)
        expected.push_back(L"Open(\"" + wide(start + "\\" + name) + L"\")");
    waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
        return commandsRun(events, ide.pid()).size() >= expected.size();
    });
    EXPECT_EQ(javaStrings(commandsRun(desktop.record(), ide.pid())), expected);
    EXPECT_FALSE(createdVm(desktop.record(), handedOff)) << "the hand-off started a VM";
}

// A launcher whose name ends in a character with the second byte 'W' before
// ".exe" is no windowed name: its configuration is that name's ".conf".
TEST_P(LetterSecondBytes, LauncherNamedWithASecondByteW) {
    Installation installation = makeInstallation();
    std::string stem = ansi(L"ide" + GetParam().secondByteW);
    writeFile(installation.bin + "\\" + stem + ".conf",
              "SetJavaHome " + installation.jdk + "\r\nSetJavaVM client\r\n");
    RunResult result =
        runProgram(quotedWide(launcherRun(installation, "tavi.exe", {}, stem + ".exe")),
                   launchLimit, "a VM, not a prompt");
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<std::string> options = vmOptions(readVmRecord(installation.record));
    EXPECT_TRUE(
        holds(options, "-Dide.config_pathname=" + installation.bin + "\\" + stem + ".conf"));
}

std::string pageName(const testing::TestParamInfo<DoubleBytePage>& info) {
    return info.param.name;
}

// Each code page runs in a prefix of its own: a filter on the prefix of
// these names picks its tests.
INSTANTIATE_TEST_SUITE_P(cp932, BackslashSecondBytes, testing::Values(japanese), pageName);
INSTANTIATE_TEST_SUITE_P(cp936, BackslashSecondBytes, testing::Values(simplifiedChinese), pageName);
INSTANTIATE_TEST_SUITE_P(cp950, BackslashSecondBytes, testing::Values(traditionalChinese),
                         pageName);
INSTANTIATE_TEST_SUITE_P(cp932, HandOffSecondBytes, testing::Values(japanese), pageName);
INSTANTIATE_TEST_SUITE_P(cp936, HandOffSecondBytes, testing::Values(simplifiedChinese), pageName);
INSTANTIATE_TEST_SUITE_P(cp950, HandOffSecondBytes, testing::Values(traditionalChinese), pageName);
INSTANTIATE_TEST_SUITE_P(cp932, LetterSecondBytes, testing::Values(japanese), pageName);
INSTANTIATE_TEST_SUITE_P(cp936, LetterSecondBytes, testing::Values(simplifiedChinese), pageName);
INSTANTIATE_TEST_SUITE_P(cp950, LetterSecondBytes, testing::Values(traditionalChinese), pageName);
INSTANTIATE_TEST_SUITE_P(cp949, LetterSecondBytes, testing::Values(korean), pageName);

} // namespace
