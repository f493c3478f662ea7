#include "java_home.h"

#include "ansi_text.h"
#include "directives.h"
#include "process_end.h"
#include "text.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* const ideConfigName = "tavi.conf";

bool ideJavaHomeSearched = false;
char* ideJavaHome = nullptr;

bool endsWithIdeConfigName(const char* path) {
    return endsWithIgnoreCase(path, ideConfigName);
}

// The value of a line "SetJavaHome <value>" (keyword in any case), or none.
char* javaHomeLineValue(const char* line) {
    char* trimmed = trimCharacters(line, lineBlanks);
    char* value = nullptr;
    if (startsWithIgnoreCase(trimmed, "setjavahome")) {
        const char* rest = trimmed + 11;
        rest += strspn(rest, " \t");
        if (*rest)
            value = concatStrings(rest);
    }
    free(trimmed);
    return value;
}

} // namespace

void resolveJavaHome(LaunchConfig& config) {
    if (javaHomeValid(config.javaHome))
        return;

    char* stored = readRegistryJavaHome();
    if (stored && javaHomeValid(stored)) {
        applyDirective(config, SetJavaHome, stored);
        free(stored);
        return;
    }
    free(stored);

    char* candidate = concatStrings(findIdeJavaHome(config));
    for (;;) {
        if (isNullOrEmpty(candidate)) {
            assignString(&candidate, concatStrings(promptForJavaHome()));
            if (isNullOrEmpty(candidate))
                endProcess(1);
        }
        if (javaHomeValid(candidate))
            break;
        assignString(&candidate, nullptr);
    }
    if (!saveJavaHome(config, candidate))
        writeRegistryJavaHome(candidate);
    applyDirective(config, SetJavaHome, candidate);
    free(candidate);
}

bool saveJavaHome(LaunchConfig& config, const char* javaHome) {
    if (!rewriteJavaHome(javaHome, config.configPath))
        return false;
    if (config.ideConfigPath)
        return rewriteJavaHome(javaHome, config.ideConfigPath);
    return true;
}

// The compiler launcher reads a file of its own; the IDE's tavi.conf beside it
// may know the Java home already.
const char* findIdeJavaHome(LaunchConfig& config) {
    if (ideJavaHomeSearched)
        return ideJavaHome;
    ideJavaHomeSearched = true;
    if (!config.ideConfigPath && config.configPath && !endsWithIdeConfigName(config.configPath)) {
        char* directory = copyPrefix(config.configPath, fileNameStart(config.configPath));
        config.ideConfigPath = concatStrings(directory, ideConfigName);
        free(directory);
    }
    if (!config.ideConfigPath)
        return nullptr;
    forEachLine(config.ideConfigPath, [&](const char* line, LineNumber) {
        if (!ideJavaHome)
            ideJavaHome = javaHomeLineValue(line);
    });
    return ideJavaHome;
}

// A path that the user picked ends in the SDK's or the runtime's java.exe;
// the SDK is the directory above.
void cutJavaExeSuffix(char* entry) {
    const char* suffixes[] = {"\\jre\\bin\\java.exe", "\\bin\\java.exe"};
    size_t length = strlen(entry);
    for (const char* suffix : suffixes) {
        char* found = strstr(entry, suffix);
        if (found && size_t(found - entry) + strlen(suffix) == length &&
            isCharacterStart(entry, size_t(found - entry))) {
            *found = '\0';
            return;
        }
    }
}
