// The proxy texts that WinINet hands over, through applyProxySettings.
// Input: one flags byte (1: no proxy list, 2: no bypass list), then the
// proxy list, a NUL byte and the bypass list.
#include "config_model.h"
#include "harness.h"

#include "proxy.h"

#include <cstring>

namespace {

// The options the rules in proxy.cpp's comments give.
std::vector<std::string> modelOptions(const std::optional<std::string>& proxy,
                                      const std::optional<std::string>& bypass) {
    std::vector<std::string> options;
    if (proxy && !proxy->empty()) {
        std::string entry;
        // "https=" does not match, since its "s" stands before the "=". From "ftp=a:1 http=b:8080
        // https=c:2" the entry is "b:8080", cut at the first blank after it.
        size_t http = proxy->find("http=");
        if (http != std::string::npos) {
            std::string rest = proxy->substr(http + 5);
            entry = rest.substr(0, rest.find(' '));
        } else if (proxy->find(' ') != std::string::npos) {
            return options; // no HTTP proxy, and the bypass list is not looked at
        } else {
            size_t scheme = proxy->find("://");
            entry = scheme == std::string::npos ? *proxy : proxy->substr(scheme + 3);
        }
        size_t colon = entry.find(':');
        std::string host = entry.substr(0, colon);
        // An entry such as ":8080" has no host and gives no option, but the bypass list is still
        // looked at. "b" and "b:" both get port 80.
        if (!host.empty()) {
            std::string port = colon != std::string::npos && colon + 1 < entry.size()
                                   ? entry.substr(colon + 1)
                                   : "80";
            options.push_back("-Dhttp.proxyHost=" + host);
            options.push_back("-Dhttp.proxyPort=" + port);
        }
    }
    if (bypass && !bypass->empty()) {
        size_t colon = bypass->rfind(':');
        size_t blank = colon == std::string::npos ? colon : bypass->find(' ', colon);
        if (blank == std::string::npos)
            return options;
        std::string hosts;
        // Tells "no entry yet" from an empty first entry, which hosts.empty() could not: two
        // blanks in a row make an empty entry, so "b", two blanks and "c" become "b||c". One
        // trailing blank adds none.
        bool any = false;
        std::string rest = bypass->substr(blank + 1);
        for (size_t start = 0; start < rest.size();) {
            size_t end = rest.find(' ', start);
            if (end == std::string::npos)
                end = rest.size();
            std::string entry = rest.substr(start, end - start);
            if (entry != "<local>") {
                hosts += (any ? "|" : "") + entry;
                any = true;
            }
            start = end < rest.size() ? end + 1 : end;
        }
        if (any)
            options.push_back("-Dhttp.nonProxyHosts=" + hosts);
    }
    return options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a flags byte, size - 1 below would wrap around; -1 keeps the input out of the
    // corpus.
    if (size < 1)
        return -1;
    resetProcessFlags();
    std::vector<std::string> fields = splitAtNul(data + 1, size - 1);
    std::optional<std::string> proxy, bypass;
    if (!(data[0] & 1))
        proxy = fields[0];
    // A missing second field is an empty list, not an absent one; only the flag bit yields the
    // null pointer.
    if (!(data[0] & 2))
        bypass = fields.size() > 1 ? fields[1] : "";

    LaunchConfig config;
    applyProxySettings(config, proxy ? proxy->c_str() : nullptr,
                       bypass ? bypass->c_str() : nullptr);
    std::vector<std::string> want = modelOptions(proxy, bypass);
    std::vector<std::string> got = entriesOf(config.vmOptions);
    // The order counts too: host, port, then the bypass hosts.
    CHECK(want == got, "proxy " + shown(proxy) + " bypass " + shown(bypass) + ": options " +
                           shown(got) + ", want " + shown(want));
    CHECK(!config.handleHelp && !config.noShellIntegration, "a proxy text set a launcher flag");
    releaseLaunchConfig(config);
    return 0;
}
