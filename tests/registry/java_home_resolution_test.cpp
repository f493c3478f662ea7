// Where the Java home comes from, with the registry value of the launchers
// and the files as they are afterwards.
#include "directives.h"
#include "installation.h"
#include "java_home.h"
#include "launch_config.h"
#include "registry_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The in-process tests and the launcher test share this key, so the value is set here and read
// back by a separate program run from the same user's hive.
const char* const javaHomeKey = "Software\\Ferrant\\Tavrin\\4.7.2.Preview\\JDKLocation";

// Two homes are valid here, installation.jdk and other. A test gives each source a different one,
// so the home that ends up in config tells which source won.
class JavaHomeResolution : public testing::Test {
  protected:
    void SetUp() override {
        installation = makeInstallation();
        other = installation.root + "\\other-jdk";
        makeFixtureSdk(other);
        deleteRegistryValue(HKEY_CURRENT_USER, javaHomeKey, "");
    }

    // kaln.conf is the file being read; tavi.conf beside it is the IDE's.
    std::string conf(const char* name) { return installation.bin + "\\" + name; }

    // Runs the resolution in-process. The file is not parsed here: configuredHome stands for what
    // reading it would have given, so the file has to be written separately before the call.
    // config is not reset, so call it once per test.
    void resolve(const std::string& configFile, const std::string& configuredHome) {
        // The argument is often a temporary string, so config gets a heap copy that outlives the
        // call.
        config.configPath = _strdup(configFile.c_str());
        applyDirective(config, SetJavaHome, configuredHome.c_str());
        resolveJavaHome(config);
    }

    std::string stored() { return registryString(HKEY_CURRENT_USER, javaHomeKey, ""); }

    RegistryValueGuard guard{HKEY_CURRENT_USER, javaHomeKey, ""};
    Installation installation;
    std::string other; // a second valid Java home
    LaunchConfig config;
};

TEST_F(JavaHomeResolution, ValidConfiguredHomeTouchesNothing) {
    // A different valid home, so a registry value that wrongly took precedence would show in
    // config.javaHome.
    setRegistryString(HKEY_CURRENT_USER, javaHomeKey, "", other);
    writeFile(conf("tavi.conf"), "SetJavaHome " + installation.jdk + "\r\n");
    resolve(conf("tavi.conf"), installation.jdk);
    EXPECT_EQ(std::string(config.javaHome), installation.jdk);
    EXPECT_EQ(readFile(conf("tavi.conf")), "SetJavaHome " + installation.jdk + "\r\n");
    EXPECT_EQ(stored(), other);
}

// C:\t\other-jdk is stored as C:/t/other-jdk/ and must come out as C:\t\other-jdk: separators
// turned and the trailing one dropped in config only, while the stored text keeps its form.
TEST_F(JavaHomeResolution, ValidRegistryValueIsUsedWithoutWritingFiles) {
    std::string slashed = other + "/";
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    setRegistryString(HKEY_CURRENT_USER, javaHomeKey, "", slashed);
    writeFile(conf("tavi.conf"), "SetJavaHome nowhere\r\n");
    resolve(conf("tavi.conf"), "nowhere");
    EXPECT_EQ(std::string(config.javaHome), other);
    EXPECT_EQ(readFile(conf("tavi.conf")), "SetJavaHome nowhere\r\n");
    EXPECT_EQ(stored(), slashed);
}

TEST_F(JavaHomeResolution, RegistryValueWithoutTerminatorIsTerminated) {
    // The data is exactly the characters of the path, with no closing NUL. Windows hands such data
    // back as stored, so the reader has to end the string itself.
    setRegistryBytes(HKEY_CURRENT_USER, javaHomeKey, "",
                     std::vector<BYTE>(other.begin(), other.end()), REG_SZ);
    writeFile(conf("tavi.conf"), "");
    resolve(conf("tavi.conf"), "nowhere");
    EXPECT_EQ(std::string(config.javaHome), other);
}

// The IDE's tavi.conf names a valid home while kaln.conf does not: both files
// get it, without a prompt, and the registry stays as it was.
TEST_F(JavaHomeResolution, IdeConfigurationHomeIsWrittenIntoBothFiles) {
    writeFile(conf("kaln.conf"), "AddVMOption -X\r\n#SetJavaHome C:\\old\r\n");
    // Two directives: the first supplies the home, and the rewrite leaves a single line. The
    // trailing backslash survives in both files but not in config.javaHome.
    writeFile(conf("tavi.conf"), "SetJavaHome " + installation.jdk + "\\\r\nSetJavaHome C:\\b\r\n");
    resolve(conf("kaln.conf"), "nowhere");
    std::string candidate = installation.jdk + "\\";
    EXPECT_EQ(std::string(config.javaHome), installation.jdk);
    // The commented-out directive is replaced in place and the unrelated line before it is kept.
    EXPECT_EQ(readFile(conf("kaln.conf")), "AddVMOption -X\r\nSetJavaHome " + candidate + "\r\n");
    EXPECT_EQ(readFile(conf("tavi.conf")), "SetJavaHome " + candidate + "\r\n");
    EXPECT_EQ(stored(), "<none>");
}

// Values that are no string of at most 1024 bytes count as absent; the IDE's
// file then decides.
struct RegistryValueCase {
    const char* name;
    DWORD type;
    size_t padding; // trailing blanks that make the value longer
};

class IgnoredRegistryValue : public JavaHomeResolution,
                             public testing::WithParamInterface<RegistryValueCase> {};

TEST_P(IgnoredRegistryValue, IsPassedOver) {
    // The text starts with a valid home, so accepting an unpadded value would give other instead
    // of installation.jdk.
    std::string value = other + std::string(GetParam().padding, ' ');
    std::vector<BYTE> data(value.begin(), value.end());
    // Terminated properly, so only the type or the length can be the reason for passing it over.
    data.push_back(0);
    setRegistryBytes(HKEY_CURRENT_USER, javaHomeKey, "", data, GetParam().type);
    writeFile(conf("kaln.conf"), "");
    writeFile(conf("tavi.conf"), "SetJavaHome " + installation.jdk + "\r\n");
    resolve(conf("kaln.conf"), "nowhere");
    EXPECT_EQ(std::string(config.javaHome), installation.jdk);
}

// 1100 blanks exceed 1024 bytes however short the path is.
INSTANTIATE_TEST_SUITE_P(Cases, IgnoredRegistryValue,
                         testing::Values(RegistryValueCase{"binary", REG_BINARY, 0},
                                         RegistryValueCase{"expandable", REG_EXPAND_SZ, 0},
                                         RegistryValueCase{"longer_than_1024_bytes", REG_SZ, 1100}),
                         [](const testing::TestParamInfo<RegistryValueCase>& info) {
                             return info.param.name;
                         });

TEST_F(JavaHomeResolution, ReadOnlyConfigurationSendsTheHomeToTheRegistry) {
    writeFile(conf("kaln.conf"), "SetJavaHome nowhere\r\n");
    writeFile(conf("tavi.conf"), "SetJavaHome " + installation.jdk + "\r\n");
    // Makes writing kaln.conf fail while the directory stays writable.
    SetFileAttributesA(conf("kaln.conf").c_str(), FILE_ATTRIBUTE_READONLY);
    resolve(conf("kaln.conf"), "nowhere");
    // Windows refuses to delete a read-only file, so the attribute is cleared as soon as the call
    // is over.
    SetFileAttributesA(conf("kaln.conf").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(std::string(config.javaHome), installation.jdk);
    EXPECT_EQ(readFile(conf("kaln.conf")), "SetJavaHome nowhere\r\n");
    // The _bak file holds the new text, not the old: the home that could not be put into
    // kaln.conf.
    EXPECT_EQ(readFile(conf("kaln.conf_bak")), "SetJavaHome " + installation.jdk + "\r\n");
    EXPECT_EQ(stored(), installation.jdk);
}

// The real launcher: a registry value that names a valid home starts it
// without a prompt and without changing its file.
TEST_F(JavaHomeResolution, LauncherTakesTheRegistryValue) {
    setRegistryString(HKEY_CURRENT_USER, javaHomeKey, "", other);
    writeFile(conf("tavi.conf"), "SetJavaHome nowhere\r\n");
    ProgramRun run = launcherRun(installation, "tavi.exe", {"-verbose", "x"});
    RunResult result = runProgram(run, 20000);
    EXPECT_FALSE(result.timedOut) << "the launcher asked for a Java home";
    EXPECT_EQ(result.exitCode, 0u);
    // 26 characters for the argument line with its newline, plus the first letter of the line
    // after it. Discovery lines are removed first because -verbose prints them too.
    EXPECT_EQ(withoutDiscoveryLines(result.out).substr(0, 27), "Added app cmd line arg: x\nJ");
    EXPECT_NE(result.out.find("JVM path is " + other + "\\jre\\bin\\client\\jvm.dll\n"),
              std::string::npos);
    EXPECT_EQ(readFile(conf("tavi.conf")), "SetJavaHome nowhere\r\n");
}

} // namespace
