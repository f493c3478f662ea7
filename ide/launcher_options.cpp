/*
 * Reads the launchers' own command-line options in two passes and works out the configuration
 * file's path. Both passes blank the argv entries they take and leave the rest for later readers.
 * saveArgs belongs between them, since it copies what the first pass left before the second blanks
 * more. deriveConfigPath comes after the second, so that a path set there wins over the one
 * derived from the executable.
 */
#include "launcher.h"

#include "allocation.h"
#include "ansi_text.h"
#include "messages.h"
#include "process_flags.h"
#include "text.h"

#include <cstdlib>
#include <cstring>

namespace {

char emptyEntry[] = "";

// Blanking keeps argc and the other indices valid while a scan runs. The entry then points at
// static storage, so it must not be freed.
void consume(char** argv, int i) {
    argv[i] = emptyEntry;
}

struct LauncherOption {
    const char* name;
    bool windowedOnly;
    bool takesOperand;
    MessageId missingOperand;
    void (*apply)(LauncherState& state, const char* operand);
};

void applyConsole(LauncherState&, const char*) {
    allocateConsole();
}
void applyRedirect(LauncherState&, const char* operand) {
    redirectOutput(operand);
}
void applyNoMessageBox(LauncherState&, const char*) {
    noMessageBox = true;
}
void applyConf(LauncherState& state, const char* operand) {
    resolveConfigPath(state, operand);
}

// Names are compared whole and case-sensitively. The console launcher knows
// only the rows that are not windowed-only.
const LauncherOption launcherOptions[] = {
    {"-console", true, false, msgNoError, applyConsole},
    {"-redirect", true, true, msgRedirectOperand, applyRedirect},
    {"-nomsgbox", false, false, msgNoError, applyNoMessageBox},
    {"-conf", false, true, msgConfOperand, applyConf},
    {"-configure", false, true, msgConfOperand, applyConf},
};

// Null leaves the argument in place, so the console launcher passes over "-console" just as it
// does over a file name.
const LauncherOption* findLauncherOption(const char* arg) {
    for (const LauncherOption& option : launcherOptions)
        if ((windowedLauncher || !option.windowedOnly) && strcmp(arg, option.name) == 0)
            return &option;
    return nullptr;
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

void (*processWaiter)(long processId, unsigned long timeoutMs) = waitForProcess;

void scanEarlyOptions(LauncherState& state, int argc, char** argv) {
    if (argc < 2)
        return;
    // -1 stands for no "-pid:" seen, so "-pid:" without digits still waits, on id 0. Of several,
    // the last counts, and the wait starts only after the whole vector is scanned.
    long waitFor = -1;
    for (int i = 1; i < argc; ++i) {
        if (startsWith(argv[i], "-pid:")) {
            // Read like atoi: the leading digits; none give 0.
            waitFor = strtol(argv[i] + 5, nullptr, 10);
            consume(argv, i);
        } else if (startsWith(argv[i], "-startingcwd:")) {
            // An empty value leaves startingDir as it was, as if the option had not been given.
            if (argv[i][13])
                assignString(&state.startingDir, concatStrings(argv[i] + 13));
            consume(argv, i);
        }
    }
    if (waitFor != -1)
        processWaiter(waitFor, 60000);
}

void scanLauncherOptions(LauncherState& state, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const LauncherOption* option = findLauncherOption(argv[i]);
        if (!option)
            continue;
        const char* operand = nullptr;
        if (option->takesOperand) {
            if (i + 1 >= argc)
                fatalError(option->missingOperand, nullptr);
            // The next entry is taken whatever it looks like: in "-conf -console", "-console" is
            // the operand and is never applied as an option.
            operand = argv[i + 1];
        }
        option->apply(state, operand);
        consume(argv, i);
        if (option->takesOperand)
            consume(argv, ++i);
    }
}

// Operand forms, after '/' became '\': "C:..." and "\\server..." are taken as
// they are, "\name" is rooted on the starting directory's drive, anything
// else is relative to the starting directory.
void resolveConfigPath(LauncherState& state, const char* operand) {
    char* copy = copyReplacingChar(operand, '/', '\\');
    if ((isAsciiLetter(copy[0]) && copy[1] == ':') || startsWith(copy, "\\\\")) {
        assignString(&state.configPath, copy);
        return;
    }
    char* resolved;
    if (copy[0] == '\\') {
        // With the starting directory "D:\work", "/etc/a.conf" becomes "\etc\a.conf" and then
        // "D:\etc\a.conf".
        char* drive = copyPrefix(state.startingDir, 2);
        resolved = concatStrings(drive, copy);
        free(drive);
    } else {
        resolved = concatStrings(state.startingDir, "\\", copy);
    }
    free(copy);
    assignString(&state.configPath, resolved);
}

// The extension is the text from the last '.' of the last path component; a
// name without one gets ".conf" appended.
char* configPathForExecutable(const char* exePath) {
    size_t length = strlen(exePath);
    // The length check demands a character before "w.exe": "taviw.exe" has 9, so its stem is 4
    // long and gives "tavi.conf", while a bare "w.exe" gives "w.conf".
    bool windowedName = length >= 6 && endsWithIgnoreCase(exePath, "w.exe");
    size_t stemLength = length;
    if (windowedName) {
        stemLength = length - 5;
    } else {
        const char* name = findLastCharacter(exePath, '\\');
        const char* dot = findLastCharacter(name ? name : exePath, '.');
        if (dot)
            stemLength = size_t(dot - exePath);
    }
    char* stem = copyPrefix(exePath, stemLength);
    char* path = concatStrings(stem, ".conf");
    free(stem);
    return path;
}

char* deriveConfigPath(LauncherState& state) {
    if (!state.configPath)
        state.configPath = configPathForExecutable(state.exePath);
    return state.configPath;
}

// Copies the entries, so blanking argv later does not change them. Empty ones are dropped:
// "tavi.exe", "", "a.java" gives two copies and the terminating null that freeSavedArgs stops at.
void saveArgs(int argc, char** argv) {
    savedArgs = static_cast<char**>(allocateMemory((size_t(argc) + 1) * sizeof(char*)));
    int saved = 0;
    for (int i = 0; i < argc; ++i)
        if (!isNullOrEmpty(argv[i]))
            savedArgs[saved++] = concatStrings(argv[i]);
    savedArgs[saved] = nullptr;
}

void freeSavedArgs() {
    if (!savedArgs)
        return;
    for (char** entry = savedArgs; *entry; ++entry)
        free(*entry);
    free(savedArgs);
    savedArgs = nullptr;
}
