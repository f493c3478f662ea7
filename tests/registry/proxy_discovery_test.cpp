// The user's Internet proxy settings, read through the real WinINet from the
// real registry, as VM options.
#include "installation.h"
#include "launch_config.h"
#include "output_capture.h"
#include "proxy.h"
#include "registry_fixture.h"
#include "test_support.h"
#include "text.h"
#include "win.h"

#include <wininet.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const internetSettings =
    R"(Software\Microsoft\Windows\CurrentVersion\Internet Settings)";

// The three values WinINet reads, put back as they were when the test ends.
struct InternetSettingsGuard {
    RegistryValueGuard enable{HKEY_CURRENT_USER, internetSettings, "ProxyEnable"};
    RegistryValueGuard server{HKEY_CURRENT_USER, internetSettings, "ProxyServer"};
    RegistryValueGuard bypass{HKEY_CURRENT_USER, internetSettings, "ProxyOverride"};
};

struct Settings {
    DWORD enable;
    std::string server; // "": the value is absent
    std::string bypass; // "": the value is absent
};

::testing::AssertionResult writeSettings(const Settings& settings) {
    if (!setRegistryDword(HKEY_CURRENT_USER, internetSettings, "ProxyEnable", settings.enable))
        return ::testing::AssertionFailure() << "cannot write ProxyEnable";
    const std::pair<const char*, const std::string*> texts[] = {
        {"ProxyServer", &settings.server}, {"ProxyOverride", &settings.bypass}};
    for (const auto& text : texts) {
        if (text.second->empty())
            deleteRegistryValue(HKEY_CURRENT_USER, internetSettings, text.first);
        else if (!setRegistryString(HKEY_CURRENT_USER, internetSettings, text.first, *text.second))
            return ::testing::AssertionFailure() << "cannot write " << text.first;
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::string> vmOptionsOf(LaunchConfig& config) {
    std::vector<std::string> options;
    for (int32_t i = 0; i < config.vmOptions.count; ++i)
        options.push_back(at(config.vmOptions, i));
    return options;
}

// An option the record holds before discovery; it stays first.
const char* const earlierOption = R"(-Dide.user.dir=C:\Users\tester)";

std::vector<std::string> afterEarlierOption(std::vector<std::string> options) {
    options.insert(options.begin(), earlierOption);
    return options;
}

struct Discovery {
    std::vector<std::string> options;
    std::string out;
};

Discovery discover() {
    LaunchConfig config;
    resetLaunchConfig(config);
    append(config.vmOptions, concatStrings(earlierOption));
    Discovery result;
    result.out = captureStandardOutput(freshTestDirectory() + R"(\stdout.txt)",
                                       [&] { discoverProxy(config); });
    result.options = vmOptionsOf(config);
    freeAll(config.vmOptions);
    return result;
}

// The query's buffer holds 4096 bytes: the record (an access type and two
// pointers: 12 bytes in a 32-bit process, 24 in a 64-bit one), then the proxy
// text and its terminator (no bypass value).
const size_t longestFittingServer = 4096 - sizeof(INTERNET_PROXY_INFO) - 1;
const char* const longPort = ":3128";
std::string hostOfLength(size_t length) {
    return std::string(length, 'h');
}

struct DiscoveryCase {
    const char* name;
    Settings settings;
    std::vector<std::string> options;
};

void PrintTo(const DiscoveryCase& c, std::ostream* os) {
    *os << c.name;
}

class ProxyDiscovery : public testing::TestWithParam<DiscoveryCase> {};

TEST_P(ProxyDiscovery, TurnsTheUsersSettingsIntoVmOptions) {
    const DiscoveryCase& c = GetParam();
    InternetSettingsGuard guard;
    ASSERT_TRUE(writeSettings(c.settings));
    Discovery result = discover();
    EXPECT_EQ(result.options, afterEarlierOption(c.options));
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyDiscovery,
    testing::Values(
        DiscoveryCase{"direct_access",
                      {0, "proxy.example.com:3128", "proxy.example.com:3128 *.example.com"},
                      {}},
        DiscoveryCase{"single_entry",
                      {1, "proxy.example.com:3128", ""},
                      {"-Dhttp.proxyHost=proxy.example.com", "-Dhttp.proxyPort=3128"}},
        DiscoveryCase{
            "bypass",
            {1, "gate.example.com:8080", "gate.example.com:8080 *.example.com intranet <local>"},
            {"-Dhttp.proxyHost=gate.example.com", "-Dhttp.proxyPort=8080",
             "-Dhttp.nonProxyHosts=*.example.com|intranet"}},
        DiscoveryCase{"longest_that_fits",
                      {1, hostOfLength(longestFittingServer - strlen(longPort)) + longPort, ""},
                      {"-Dhttp.proxyHost=" + hostOfLength(longestFittingServer - strlen(longPort)),
                       std::string("-Dhttp.proxyPort=") + (longPort + 1)}}),
    [](const testing::TestParamInfo<DiscoveryCase>& info) { return info.param.name; });

// One byte more than the buffer holds: the query fails with
// ERROR_INSUFFICIENT_BUFFER.
TEST(ProxyDiscoveryFailure, WarnsWithTheSystemsTextAndAddsNothing) {
    InternetSettingsGuard guard;
    std::string host = hostOfLength(longestFittingServer + 1 - strlen(longPort));
    ASSERT_TRUE(writeSettings({1, host + longPort, ""}));
    std::string text = systemText(ERROR_INSUFFICIENT_BUFFER);
    ASSERT_NE(text, "") << "the system has no text for ERROR_INSUFFICIENT_BUFFER";
    Discovery result = discover();
    EXPECT_EQ(result.options, afterEarlierOption({}));
    EXPECT_EQ(result.out, "Warning getting Proxy Info: " + text + "\n");
}

// A wininet.dll beside the launcher, which also is its current directory, is
// never the one asked. The stranger is a library without InternetQueryOptionA,
// so asking it would give the warning line; the real library answers with the
// per-protocol list, which comes back from Wine unchanged as it holds no
// "http=". Wine loads its own library in place of a file of that name unless
// the program's DllOverrides in the registry say "native,builtin";
// WINEDLLOVERRIDES in a child's environment block does not count.
TEST(ProxyDiscoveryLibrary, IgnoresAWinInetBesideTheLauncher) {
    const std::string launcher = "taviproxy.exe";
    const std::string overrides = R"(Software\Wine\AppDefaults\)" + launcher + R"(\DllOverrides)";
    RegistryValueGuard loadOrder(HKEY_CURRENT_USER, overrides, "wininet");
    ASSERT_TRUE(setRegistryString(HKEY_CURRENT_USER, overrides, "wininet", "native,builtin"));
    InternetSettingsGuard guard;
    ASSERT_TRUE(writeSettings({1, "ftp=ftp.example.com:21 socks=socks.example.com:1080", ""}));
    Installation installation = makeInstallation();
    ASSERT_TRUE(writeFile(installation.bin + R"(\taviproxy.conf)",
                          "SetJavaHome " + installation.jdk + "\nSetJavaVM client\n"));
    ASSERT_TRUE(
        copyFile(binDirectory() + R"(\icon_probe.dll)", installation.bin + R"(\wininet.dll)"));
    ProgramRun run;
    run.program = installLauncher(installation, "tavi.exe", launcher);
    run.args = {quietShell};
    run.workDir = installation.bin;
    RunResult result = runProgram(run);
    EXPECT_EQ(result.out, "Could not find http proxy\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exitCode, 0u);
}

} // namespace
