// The Java homes the machine has: the JDK installers' registry keys,
// JAVA_HOME and the java.exe on PATH, as the launchers find and judge them,
// what -verbose says of every home tried, and an unattended run that finds
// none it may use.
#include "architecture.h"
#include "directives.h"
#include "installation.h"
#include "machine_java_homes.h"
#include "registry_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const javaHomeKey = "Software\\Ferrant\\Tavrin\\4.7.2.Preview\\JDKLocation";

// The keys each installer writes, below HKEY_LOCAL_MACHINE.
const char* const installerKeys[] = {
    "SOFTWARE\\JavaSoft\\JDK",    "SOFTWARE\\JavaSoft\\Java Development Kit",
    "SOFTWARE\\Eclipse Adoptium", "SOFTWARE\\AdoptOpenJDK",
    "SOFTWARE\\Microsoft\\JDK",   "SOFTWARE\\Azul Systems\\Zulu",
};

void deleteInstallerKeys() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        for (const char* key : installerKeys)
            RegDeleteTreeA(root, key);
}

std::string machineKey(const std::string& key, const std::string& value, const std::string& data,
                       HKEY root = HKEY_LOCAL_MACHINE) {
    EXPECT_TRUE(setRegistryString(root, key, value, data)) << key;
    return (root == HKEY_CURRENT_USER ? "HKCU\\" : "HKLM\\") + key;
}

// A VM library of the machine type the launcher cannot load.
void makeOtherArchitecture(const std::string& library) {
    uint16_t machine = launcherArchitecture.machine == machineAmd64 ? machineI386 : machineAmd64;
    std::string image(0x40, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    image[0x3c] = 0x40;
    image += std::string("PE\0\0", 4) + char(machine & 0xff) + char(machine >> 8);
    image += std::string(64, '\0');
    ASSERT_TRUE(writeFile(library, image));
}

const std::string otherKind = launcherArchitecture.machine == machineAmd64
                                  ? "is a 32-bit (x86) library"
                                  : "is a 64-bit (x64) library";

struct Expected {
    std::string home;
    std::string source;
    std::string rejection; // "" when it counts
};

// Each distribution's installer keys, both JavaSoft keys with their
// CurrentVersion, a home of each architecture, a broken one, one installed
// for the user alone, and a later JDK whose bin is on PATH.
class MachineJavaHomes : public testing::Test {
  protected:
    void SetUp() override {
        deleteInstallerKeys();
        deleteRegistryValue(HKEY_CURRENT_USER, javaHomeKey, "");
        installation = makeInstallation();
        root = installation.root;
        FixtureSdk later;
        later.j2se = false;
        later.jdk9 = true;
        for (const char* home : {"jdk17", "temurin11", "ms21", "user17", "pathjdk"})
            makeFixtureSdk(root + "\\" + home, later);
        for (const char* home : {"jdk8", "zulu17", "javahome"})
            makeFixtureSdk(root + "\\" + home);
        makeOtherArchitecture(root + "\\zulu17\\jre\\bin\\client\\jvm.dll");
        makeDirectories(root + "\\broken");
        writeFile(root + "\\half\\bin\\java.exe", "x");

        std::string jdk = "SOFTWARE\\JavaSoft\\JDK";
        machineKey(jdk, "CurrentVersion", "17");
        sources.push_back(machineKey(jdk + "\\17", "JavaHome", root + "\\jdk17"));
        // Listed before the current version by the system, found after it.
        sources.push_back(machineKey(jdk + "\\11.0.1", "JavaHome", root + "\\broken"));
        std::string kit = "SOFTWARE\\JavaSoft\\Java Development Kit";
        machineKey(kit, "CurrentVersion", "1.8");
        sources.push_back(machineKey(kit + "\\1.8", "JavaHome", root + "\\jdk8"));
        // The same home under its long version: listed once.
        machineKey(kit + "\\1.8.0_301", "JavaHome", root + "\\jdk8\\");
        sources.push_back(machineKey("SOFTWARE\\Eclipse Adoptium\\JDK\\11.0.2.9\\hotspot\\MSI",
                                     "Path", root + "\\temurin11"));
        sources.push_back(machineKey("SOFTWARE\\Microsoft\\JDK\\21.0.1.12\\hotspot\\MSI", "Path",
                                     root + "\\ms21"));
        sources.push_back(machineKey("SOFTWARE\\Azul Systems\\Zulu\\zulu-17", "InstallationPath",
                                     root + "\\zulu17"));
        // Installed for this user only.
        sources.push_back(machineKey("SOFTWARE\\Eclipse Adoptium\\JDK\\17.0.9.9\\hotspot\\MSI",
                                     "Path", root + "\\user17", HKEY_CURRENT_USER));
        path = root + "\\pathjdk\\bin;" + fixedPath;
    }

    void TearDown() override { deleteInstallerKeys(); }

    // What the machine offers, in order, after a JAVA_HOME.
    std::vector<Expected> expected(const std::string& javaHome, const std::string& rejection) {
        std::string none = "no jre\\bin\\java.exe and no bin\\java.exe";
        return {{javaHome, "JAVA_HOME", rejection},
                {root + "\\jdk17", sources[0], ""},
                {root + "\\broken", sources[1], none},
                {root + "\\jdk8", sources[2], ""},
                {root + "\\temurin11", sources[3], ""},
                {root + "\\ms21", sources[4], ""},
                {root + "\\zulu17", sources[5],
                 "the other architecture: " + root + "\\zulu17\\jre\\bin\\client\\jvm.dll " +
                     otherKind},
                {root + "\\user17", sources[6], ""},
                {root + "\\pathjdk", "PATH", ""}};
    }

    RegistryValueGuard guard{HKEY_CURRENT_USER, javaHomeKey, ""};
    Installation installation;
    std::string root;
    std::vector<std::string> sources;
    std::string path;
};

struct FoundCase {
    const char* name;
    const char* javaHome; // below the installation
    const char* rejection;
    int32_t best;
};

void PrintTo(const FoundCase& c, std::ostream* out) {
    *out << c.name;
}

class MachineJavaHomesFound : public MachineJavaHomes,
                              public testing::WithParamInterface<FoundCase> {};

TEST_P(MachineJavaHomesFound, InOrderJudgedWithJavaHomeOrElseTheNewestBest) {
    const FoundCase& c = GetParam();
    std::string javaHome = root + "\\" + c.javaHome;
    EnvironmentGuard environment(
        {{"JAVA_HOME", (javaHome + "\\").c_str()}, {"PATH", path.c_str()}});
    JavaHomeCandidates list;
    findMachineJavaHomes(list, launcherArchitecture.machine);

    std::vector<Expected> want = expected(javaHome, c.rejection);
    ASSERT_EQ(list.count, int32_t(want.size()));
    for (int32_t i = 0; i < list.count; ++i) {
        EXPECT_EQ(list.items[i].home, want[i].home) << i;
        EXPECT_EQ(list.items[i].source, want[i].source) << i;
        EXPECT_EQ(textOrNone(list.items[i].rejection),
                  want[i].rejection.empty() ? textOrNone(nullptr) : want[i].rejection)
            << list.items[i].home;
    }
    EXPECT_EQ(bestJavaHomeCandidate(list), c.best);
    freeJavaHomeCandidates(list);
}

INSTANTIATE_TEST_SUITE_P(JavaHome, MachineJavaHomesFound,
                         testing::Values(FoundCase{"invalid", "nowhere",
                                                   "no jre\\bin\\java.exe and no bin\\java.exe", 5},
                                         // An older Java than the installers' all the same.
                                         FoundCase{"valid", "javahome", "", 0}),
                         [](const testing::TestParamInfo<FoundCase>& info) {
                             return info.param.name;
                         });

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines with which -verbose tells how the Java home and the VM were found.
std::string discoveryLines(const std::string& out) {
    std::string lines;
    for (const std::string& line : linesOf(out))
        if (line.rfind("Java home candidate ", 0) == 0 ||
            line.rfind("jvm.cfg read from ", 0) == 0 || line.rfind("VM chosen: ", 0) == 0)
            lines += line + "\n";
    return lines;
}

std::string candidateLine(const std::string& home, const std::string& source,
                          const std::string& verdict) {
    return "Java home candidate " + home + " from " + source + ": " + verdict + "\n";
}

// An unattended run asks nobody: -verbose lists every home tried and why it
// was passed over, a line on standard error names them all, and the launch
// ends as after a cancelled prompt, its configuration unchanged.
class UnattendedLaunch : public MachineJavaHomes,
                         public testing::WithParamInterface<const char*> {};

TEST_P(UnattendedLaunch, ListsEveryHomeTriedAndEndsWithExitCode1) {
    std::string program = GetParam();
    std::string conf =
        installation.bin + "\\" + (program == "kaln.exe" ? "kaln.conf" : "tavi.conf");
    writeFile(conf, "SetJavaHome nowhere\r\n");
    ProgramRun run = launcherRun(installation, program, {"-verbose", "x"});
    std::string javaHome = root + "\\nowhere";
    run.setEnv = {{"TAVI_NOMSGBOX", "1"}, {"JAVA_HOME", javaHome}, {"PATH", path}};
    RunResult result = runProgram(run, 20000);

    EXPECT_FALSE(result.timedOut) << "the launcher asked for a Java home";
    EXPECT_EQ(result.exitCode, 1u) << result.out << result.err;
    std::string none = "no jre\\bin\\java.exe and no bin\\java.exe";
    std::string lines = candidateLine("nowhere", conf, "passed over, " + none);
    std::string tried = "nowhere (" + conf + ": passed over, " + none + ")";
    for (const Expected& e : expected(javaHome, none)) {
        std::string verdict = !e.rejection.empty() ? "passed over, " + e.rejection
                              : e.home == root + "\\ms21"
                                  ? "valid, offered only by the prompt, which is skipped"
                                  : "passed over for " + root + "\\ms21";
        lines += candidateLine(e.home, e.source, verdict);
        tried += "; " + e.home + " (" + e.source + ": " + verdict + ")";
    }
    EXPECT_EQ(result.out, lines);
    EXPECT_EQ(result.err,
              "ERROR: No usable Java home, and TAVI_NOMSGBOX=1 skips the prompt. Tried: " + tried +
                  ". Set SetJavaHome in " + conf + ", or give --SetJavaHome=<directory>.\n");
    EXPECT_EQ(readFile(conf), "SetJavaHome nowhere\r\n");
    EXPECT_EQ(registryString(HKEY_CURRENT_USER, javaHomeKey, ""), "<none>");
}

INSTANTIATE_TEST_SUITE_P(Programs, UnattendedLaunch, testing::Values("tavi.exe", "kaln.exe"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, 4);
                         });

// The registry view of the other architecture, where the prefix has one: a
// 64-bit process's 32-bit view (WOW6432Node), or the 64-bit view of a 32-bit
// process under WOW64; 0 in a win32 prefix, which has one view.
REGSAM otherRegistryView() {
    if (sizeof(void*) == 8)
        return KEY_WOW64_32KEY;
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64 ? KEY_WOW64_64KEY : 0;
}

bool setOtherViewString(REGSAM view, const std::string& key, const char* name,
                        const std::string& data) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view,
                        nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    LONG status =
        RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       DWORD(data.size() + 1));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

void deleteOtherViewKey(REGSAM view, const char* key) {
    HKEY software = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS | view, &software) !=
        ERROR_SUCCESS)
        return;
    RegDeleteTreeA(software, key);
    RegCloseKey(software);
}

// The launcher reads the installers' keys in the view of its own architecture,
// whose Java it can load: a newer JDK of the right architecture listed only in
// the other view is never seen, the keys of its own view are.
TEST_F(MachineJavaHomes, LauncherReadsOnlyTheRegistryViewOfItsOwnArchitecture) {
    REGSAM view = otherRegistryView();
    if (!view)
        GTEST_SKIP() << "a win32 prefix has one registry view";
    deleteOtherViewKey(view, "JavaSoft\\JDK");
    FixtureSdk later;
    later.j2se = false;
    later.jdk9 = true;
    makeFixtureSdk(root + "\\otherview22", later);
    ASSERT_TRUE(setOtherViewString(view, "SOFTWARE\\JavaSoft\\JDK\\22", "JavaHome",
                                   root + "\\otherview22"));
    ASSERT_TRUE(setOtherViewString(view, "SOFTWARE\\JavaSoft\\JDK", "CurrentVersion", "22"));
    writeFile(installation.bin + "\\tavi.conf", "SetJavaHome nowhere\r\n");
    ProgramRun run = launcherRun(installation, "tavi.exe", {"-verbose", "x"});
    run.setEnv = {{"TAVI_NOMSGBOX", "1"}, {"JAVA_HOME", root + "\\nowhere"}, {"PATH", path}};
    RunResult result = runProgram(run, 20000);
    deleteOtherViewKey(view, "JavaSoft\\JDK");

    EXPECT_FALSE(result.timedOut) << "the launcher asked for a Java home";
    EXPECT_EQ(result.exitCode, 1u) << result.out << result.err;
    EXPECT_EQ(result.out.find("otherview22"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(candidateLine(root + "\\jdk17", sources[0],
                                            "passed over for " + root + "\\ms21")),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(candidateLine(root + "\\ms21", sources[4],
                                            "valid, offered only by the prompt, which is skipped")),
              std::string::npos)
        << result.out;
}

// ---------------------------------------------------------------------------
// A launch whose Java home is known: -verbose names where it came from, the
// jvm.cfg read and the VM chosen, and the machine is not searched.

struct SourceCase {
    const char* name;
    const char* program;
    const char* configured;    // the file's SetJavaHome; "{jdk}" and "{other}" are homes
    const char* ideConfigured; // tavi.conf's beside kaln.conf; "" for none
    bool registryValue;        // the launchers' registry value names {other}
    std::vector<std::string> args;
    const char* lines; // "{conf}" the file read, "{bin}" its directory
};

void PrintTo(const SourceCase& c, std::ostream* out) {
    *out << c.name;
}

class KnownJavaHome : public MachineJavaHomes, public testing::WithParamInterface<SourceCase> {};

TEST_P(KnownJavaHome, VerboseNamesItsSourceTheJvmCfgAndTheVm) {
    const SourceCase& c = GetParam();
    bool compiler = std::string(c.program) == "kaln.exe";
    std::string conf = installation.bin + (compiler ? "\\kaln.conf" : "\\tavi.conf");
    std::vector<std::pair<std::string, std::string>> places = {{"jdk", installation.jdk},
                                                               {"other", root + "\\jdk17"},
                                                               {"conf", conf},
                                                               {"bin", installation.bin},
                                                               {"root", root},
                                                               {"arch", archJvmCfg()}};
    writeFile(conf, "SetJavaHome " + expand(c.configured, places) + "\r\n");
    if (*c.ideConfigured)
        writeFile(installation.bin + "\\tavi.conf",
                  "SetJavaHome " + expand(c.ideConfigured, places) + "\r\n");
    if (c.registryValue)
        setRegistryString(HKEY_CURRENT_USER, javaHomeKey, "", root + "\\jdk17");
    ProgramRun run = launcherRun(installation, c.program, expand(c.args, places));
    run.setEnv = {{"JAVA_HOME", root + "\\ms21"}, {"PATH", path}};
    RunResult result = runProgram(run, 20000);

    EXPECT_FALSE(result.timedOut) << "the launcher asked for a Java home";
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    EXPECT_EQ(discoveryLines(result.out), expand(c.lines, places));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, KnownJavaHome,
    testing::Values(
        SourceCase{"configured",
                   "tavi.exe",
                   "{jdk}",
                   "",
                   false,
                   {"-verbose"},
                   "Java home candidate {jdk} from {conf}: used\n"
                   "jvm.cfg read from {jdk}{arch}\n"
                   "VM chosen: client\n"},
        // Wherever it stands on the command line; the VM named there.
        SourceCase{"verbose_last",
                   "taviw.exe",
                   "{jdk}",
                   "",
                   false,
                   {"x", "-client", "-verbose"},
                   "Java home candidate {jdk} from {conf}: used\n"
                   "jvm.cfg read from {jdk}{arch}\n"
                   "VM chosen: client\n"},
        SourceCase{"command_line",
                   "tavi.exe",
                   "nowhere",
                   "",
                   false,
                   {"--SetJavaHome={other}", "-verbose"},
                   "Java home candidate {other} from --SetJavaHome=: used\n"
                   "jvm.cfg read from {other}\\lib\\jvm.cfg\n"
                   "VM chosen: client\n"},
        SourceCase{"registry_value",
                   "tavi.exe",
                   "nowhere",
                   "",
                   true,
                   {"-verbose"},
                   "Java home candidate nowhere from {conf}: passed over, no jre\\bin\\java.exe "
                   "and no bin\\java.exe\n"
                   "Java home candidate {other} from the registry value JDKLocation: used\n"
                   "jvm.cfg read from {other}\\lib\\jvm.cfg\n"
                   "VM chosen: client\n"},
        SourceCase{"ide_configuration",
                   "kaln.exe",
                   "{root}\\half",
                   "{other}",
                   false,
                   {"-verbose"},
                   "Java home candidate {root}\\half from {conf}: passed over, bin\\java.exe "
                   "but no lib\\jvm.cfg\n"
                   "Java home candidate {other} from {bin}\\tavi.conf: used\n"
                   "jvm.cfg read from {other}\\lib\\jvm.cfg\n"
                   "VM chosen: client\n"},
        // The program takes -verbose once it handles help itself.
        SourceCase{"handled_help",
                   "tavi.exe",
                   "{jdk}",
                   "",
                   false,
                   {"-J-Dapplication.handle.help=true", "-verbose"},
                   ""},
        SourceCase{"not_verbose", "tavi.exe", "nowhere", "", true, {"x"}, ""},
        // The operand of -mainclass is no option.
        SourceCase{"main_class_operand",
                   "tavi.exe",
                   "{jdk}",
                   "",
                   false,
                   {"-mainclass", "-verbose", "x"},
                   ""}),
    [](const testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

} // namespace
