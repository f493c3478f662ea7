// The rules that turn WinINet's proxy and bypass texts into the VM's HTTP
// proxy properties, on the texts themselves.
#include "launch_config.h"
#include "output_capture.h"
#include "proxy.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of either table below. An empty options list is itself an expectation: the row then
// fails if a single option is added. The out text is compared as a whole too, so "" demands
// silence on standard output.
struct ProxyCase {
    const char* name;
    const char* proxy;  // nullptr: none
    const char* bypass; // nullptr: none
    std::vector<std::string> options;
    const char* out;
};

// GoogleTest builds the test's name from this text, so a row's name must be unique within its
// table and hold only letters, digits and underscores.
std::string caseName(const testing::TestParamInfo<ProxyCase>& info) {
    return info.param.name;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProxyCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const ProxyCase& c, std::ostream* os) {
    *os << c.name;
}

// Applies the case's texts to a fresh record and checks every option added
// and everything written to standard output.
void checkCase(const ProxyCase& c) {
    LaunchConfig config;
    resetLaunchConfig(config);
    std::string out = captureStandardOutput(freshTestDirectory() + R"(\stdout.txt)",
                                            [&] { applyProxySettings(config, c.proxy, c.bypass); });
    // Vector equality checks number and order as well as content: host comes before port, and the
    // bypass option after both.
    EXPECT_EQ(entriesOf(config.vmOptions), c.options);
    EXPECT_EQ(out, c.out);
    // Reached even when a comparison above fails, because EXPECT_EQ records the failure and
    // carries on.
    freeAll(config.vmOptions);
}

// Expected only where the list names protocols but has no http entry; an empty or absent list
// prints nothing.
const char* const noHttpProxy = "Could not find http proxy\n";

class ProxyList : public testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyList, GivesTheHttpEntrysHostAndPort) {
    checkCase(GetParam());
}

// The address is split at its first colon: "proxy.example.com:8080:9090" gives the host
// proxy.example.com and the port text "8080:9090". A missing or empty port becomes 80, and an
// empty host adds neither option. An http entry with nothing after "http=" still lets the bypass
// through, whereas a list of protocols without http prints the message and adds no bypass option
// either.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyList,
    testing::Values(
        ProxyCase{"single_entry",
                  "proxy.example.com:3128",
                  nullptr,
                  {"-Dhttp.proxyHost=proxy.example.com", "-Dhttp.proxyPort=3128"},
                  ""},
        ProxyCase{"scheme_skipped",
                  "http://proxy.example.com:3128",
                  nullptr,
                  {"-Dhttp.proxyHost=proxy.example.com", "-Dhttp.proxyPort=3128"},
                  ""},
        ProxyCase{"http_entry_in_the_middle",
                  "ftp=ftp.example.com:21 http=web.example.com:8080 https=tls.example.com:443",
                  nullptr,
                  {"-Dhttp.proxyHost=web.example.com", "-Dhttp.proxyPort=8080"},
                  ""},
        ProxyCase{"http_entry_first",
                  "http=web.example.com:8080 ftp=ftp.example.com:21",
                  nullptr,
                  {"-Dhttp.proxyHost=web.example.com", "-Dhttp.proxyPort=8080"},
                  ""},
        ProxyCase{"http_entry_last",
                  "ftp=ftp.example.com:21 http=web.example.com:8080",
                  nullptr,
                  {"-Dhttp.proxyHost=web.example.com", "-Dhttp.proxyPort=8080"},
                  ""},
        ProxyCase{"no_colon_port_80",
                  "proxy.example.com",
                  nullptr,
                  {"-Dhttp.proxyHost=proxy.example.com", "-Dhttp.proxyPort=80"},
                  ""},
        ProxyCase{"empty_port_80",
                  "proxy.example.com:",
                  nullptr,
                  {"-Dhttp.proxyHost=proxy.example.com", "-Dhttp.proxyPort=80"},
                  ""},
        ProxyCase{"http_entry_without_colon_port_80",
                  "ftp=ftp.example.com:21 http=web.example.com",
                  nullptr,
                  {"-Dhttp.proxyHost=web.example.com", "-Dhttp.proxyPort=80"},
                  ""},
        ProxyCase{"port_after_the_first_colon",
                  "proxy.example.com:8080:9090",
                  nullptr,
                  {"-Dhttp.proxyHost=proxy.example.com", "-Dhttp.proxyPort=8080:9090"},
                  ""},
        ProxyCase{"empty_host_no_options", ":3128", nullptr, {}, ""},
        ProxyCase{"empty_http_entry_keeps_the_bypass",
                  "http= ftp=ftp.example.com:21",
                  "gate.example.com:80 *.example.com",
                  {"-Dhttp.nonProxyHosts=*.example.com"},
                  ""},
        ProxyCase{"per_protocol_without_http",
                  "ftp=ftp.example.com:21 https=tls.example.com:443",
                  nullptr,
                  {},
                  noHttpProxy},
        ProxyCase{"per_protocol_without_http_skips_the_bypass",
                  "ftp=ftp.example.com:21 socks=socks.example.com:1080",
                  "gate.example.com:80 *.example.com intranet <local>",
                  {},
                  noHttpProxy},
        ProxyCase{"empty_list", "", nullptr, {}, ""},
        ProxyCase{"no_list", nullptr, nullptr, {}, ""}),
    caseName);

// Shares ProxyCase and checkCase with the table above; rows with a null proxy show the bypass
// option alone.
class ProxyBypassList : public testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyBypassList, PassesOnTheEntriesAfterTheLastColon) {
    checkCase(GetParam());
}

// Everything up to the last colon goes, along with the rest of that word and the blank after it.
// In "first.example.com a.example.com:1 b.example.com:2 c.example.com" the last colon stands
// before the 2, so only c.example.com is left. The remainder is split at single blanks, entries
// that are exactly <local> are dropped and the others joined with "|"; two blanks in a row
// therefore give an empty entry, as in "a.example.com||b.example.com". Without a colon, without a
// blank after the last one, or with nothing left, no option is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyBypassList,
    testing::Values(
        ProxyCase{"host_port_then_two_patterns_and_local",
                  nullptr,
                  "gate.example.com:8080 *.example.com intranet <local>",
                  {"-Dhttp.nonProxyHosts=*.example.com|intranet"},
                  ""},
        ProxyCase{"after_the_proxy_options",
                  "proxy.example.com:3128",
                  "proxy.example.com:3128 10.* <local> *.example.com",
                  {"-Dhttp.proxyHost=proxy.example.com", "-Dhttp.proxyPort=3128",
                   "-Dhttp.nonProxyHosts=10.*|*.example.com"},
                  ""},
        ProxyCase{"entries_before_the_last_colon_dropped",
                  nullptr,
                  "first.example.com a.example.com:1 b.example.com:2 c.example.com",
                  {"-Dhttp.nonProxyHosts=c.example.com"},
                  ""},
        ProxyCase{"no_colon", nullptr, "*.example.com intranet <local>", {}, ""},
        ProxyCase{
            "last_colon_without_blank_after_it", nullptr, "intranet *.example.com:8080", {}, ""},
        ProxyCase{
            "only_local_after_the_blank", nullptr, "gate.example.com:80 <local> <local>", {}, ""},
        ProxyCase{"nothing_after_the_blank", nullptr, "gate.example.com:80 ", {}, ""},
        ProxyCase{"two_blanks_give_an_empty_entry",
                  nullptr,
                  "gate.example.com:80 a.example.com  b.example.com",
                  {"-Dhttp.nonProxyHosts=a.example.com||b.example.com"},
                  ""},
        ProxyCase{"empty_entry_first",
                  nullptr,
                  "gate.example.com:80  a.example.com",
                  {"-Dhttp.nonProxyHosts=|a.example.com"},
                  ""},
        ProxyCase{"local_only_as_a_whole_entry",
                  nullptr,
                  "gate.example.com:80 <local>.example.com x<local>",
                  {"-Dhttp.nonProxyHosts=<local>.example.com|x<local>"},
                  ""},
        ProxyCase{"empty_bypass",
                  "proxy.example.com:3128",
                  "",
                  {"-Dhttp.proxyHost=proxy.example.com", "-Dhttp.proxyPort=3128"},
                  ""}),
    caseName);

} // namespace
