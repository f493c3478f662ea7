#include "proxy.h"

#include "directives.h"
#include "text.h"
#include "text_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const localEntry = "<local>";

// The text from t up to its first blank or its end.
char* copyToBlank(const char* t) {
    return copyPrefix(t, strcspn(t, " "));
}

void addOption(LaunchConfig& config, const char* name, const char* value) {
    char* option = concatStrings(name, value);
    applyDirective(config, AddVMOption, option);
    free(option);
}

// Grammar of a proxy list:
//   list  = entry | protocolEntry (' ' protocolEntry)*
//   entry = [scheme "://"] host [':' port]
//   protocolEntry = protocol '=' host ':' port
// The HTTP entry is the text after the first "http=" up to the next blank.
// A list with blanks and no "http=" names no HTTP proxy: none.
char* httpProxyEntry(const char* list) {
    const char* http = strstr(list, "http=");
    if (http)
        return copyToBlank(http + strlen("http="));
    if (strchr(list, ' '))
        return nullptr;
    const char* scheme = strstr(list, "://");
    return concatStrings(scheme ? scheme + strlen("://") : list);
}

// The host runs to the entry's first ':', the port after it; a missing or
// empty port is 80. No host, no options.
void addHostAndPort(LaunchConfig& config, const char* entry) {
    const char* colon = strchr(entry, ':');
    char* host = copyPrefix(entry, colon ? size_t(colon - entry) : strlen(entry));
    if (!isNullOrEmpty(host)) {
        const char* port = colon && colon[1] ? colon + 1 : "80";
        addOption(config, "-Dhttp.proxyHost=", host);
        addOption(config, "-Dhttp.proxyPort=", port);
    }
    free(host);
}

bool isLocalEntry(const char* entry, size_t length) {
    return length == strlen(localEntry) && strncmp(entry, localEntry, length) == 0;
}

// Only the entries after the first blank that follows the list's last ':'
// are passed on. Each entry ends at the next single blank, so two blanks in a
// row make an empty entry, which is kept; "<local>" is dropped. The entries
// are joined by '|'.
void addBypassHosts(LaunchConfig& config, const char* list) {
    const char* colon = strrchr(list, ':');
    const char* blank = colon ? strchr(colon, ' ') : nullptr;
    if (!blank)
        return;
    TextBuffer option;
    appendText(option, "-Dhttp.nonProxyHosts=");
    size_t nameLength = option.length;
    for (const char* entry = blank + 1; *entry;) {
        size_t length = strcspn(entry, " ");
        if (!isLocalEntry(entry, length)) {
            appendBytes(option, entry, length);
            appendText(option, "|");
        }
        entry += length;
        if (*entry == ' ')
            ++entry;
    }
    if (option.length > nameLength) {
        option.text[--option.length] = '\0';
        applyDirective(config, AddVMOption, option.text);
    }
    freeText(option);
}

} // namespace

void applyProxySettings(LaunchConfig& config, const char* proxyList, const char* bypassList) {
    if (!isNullOrEmpty(proxyList)) {
        char* entry = httpProxyEntry(proxyList);
        if (!entry) {
            printf("Could not find http proxy\n");
            return;
        }
        addHostAndPort(config, entry);
        free(entry);
    }
    if (!isNullOrEmpty(bypassList))
        addBypassHosts(config, bypassList);
}
