/*
 * Builds the shell command for the IDE's files from the running executable's path. The command and
 * the '%' check both start from windowedLauncherPath, so they judge the same path.
 */
#include "file_types.h"

#include "text.h"

#include <cstdlib>
#include <cstring>

const char* const fileTypeKeys[4] = {
    "SOFTWARE\\Classes\\Tavrin.javaFile\\Shell\\Open\\Command",
    "SOFTWARE\\Classes\\Tavrin.jspFile\\Shell\\Open\\Command",
    "SOFTWARE\\Classes\\Tavrin.tvqFile\\Shell\\Open\\Command",
    "SOFTWARE\\Classes\\Tavrin.tvkFile\\Shell\\Open\\Command",
};

// The four characters before the end are the extension with its dot; the
// one before them decides.
char* windowedLauncherPath(const char* exePath) {
    size_t length = strlen(exePath);
    // The length test keeps length - 5 from wrapping around. For "tavi.exe" the character tested
    // is 'i', so the stem "tavi" gets "w.exe".
    if (length < 5 || exePath[length - 5] == 'w' || exePath[length - 5] == 'W')
        return concatStrings(exePath);
    char* stem = copyPrefix(exePath, length - 4);
    char* path = concatStrings(stem, "w.exe");
    free(stem);
    return path;
}

char* fileTypeOpenCommand(const char* exePath) {
    char* launcher = windowedLauncherPath(exePath);
    char* command = concatStrings("\"", launcher, "\"", " \"%1\"");
    free(launcher);
    return command;
}

bool openCommandMayExpand(const char* exePath) {
    char* launcher = windowedLauncherPath(exePath);
    // Only the path is searched, because the full command has a '%' in its "%1" anyway.
    bool mayExpand = !strchr(launcher, '%');
    free(launcher);
    return mayExpand;
}
