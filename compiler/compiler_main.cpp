#include "compiler.h"

#include "ansi_text.h"
#include "dll_search.h"
#include "environment.h"
#include "exact_arguments.h"
#include "file_calls.h"
#include "file_system.h"
#include "messages.h"
#include "process_flags.h"
#include "process_paths.h"
#include "text.h"
#include "unique_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char emptyEntry[] = "";

// Written on request only, for whoever needs to see what a build tool passed.
// The lines go to a new file beside the log, which then replaces the log: a
// link planted at the log's name is replaced, never written through.
const char* const argumentLogPath = "c:\\kaln_parms.log";
const char* const newArgumentLogStem = "c:\\kaln_parms.log.new";

void logArguments(int argc, char** argv) {
    char* requested = environmentValue("DUMP_KALN_ARGS");
    if (!requested)
        return;
    free(requested);
    char* newPath = nullptr;
    FILE* log = createUniqueFile(newArgumentLogStem, "w", &newPath);
    if (!log)
        return;
    writeArgumentLog(log, argc, argv);
    bool written = !fileCalls.failed(log);
    written = fileCalls.close(log) == 0 && written;
    if (!written || !replaceFile(newPath, argumentLogPath))
        fileCalls.remove(newPath);
    free(newPath);
}

// "-conf" and "-configure" name the configuration file, as typed: a relative
// name is read against the launcher's directory, current while it is read.
// "-nomsgbox" sends the messages after it to standard output, as in the IDE
// launchers; the compiler sees none of them.
void scanLauncherOptions(LauncherState& state, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-nomsgbox") == 0) {
            noMessageBox = true;
            argv[i] = emptyEntry;
            continue;
        }
        if (strcmp(argv[i], "-conf") != 0 && strcmp(argv[i], "-configure") != 0)
            continue;
        if (i + 1 >= argc)
            fatalError(msgConfOperand, nullptr);
        assignString(&state.configPath, copyReplacingChar(argv[i + 1], '/', '\\'));
        argv[i] = emptyEntry;
        argv[++i] = emptyEntry;
    }
}

} // namespace

void writeArgumentLog(FILE* log, int argc, char** argv) {
    fprintf(log, "New Kaln run:\n");
    fprintf(log, "------------\n");
    for (int i = 0; i < argc; ++i)
        if (argv[i])
            fprintf(log, "arg[%d] = <%s>\n", i, argv[i]);
}

int compilerMain(int argc, char** argv) {
    excludeCurrentDirectoryFromDllSearch();
    loadAnsiLeadBytes();
    requireExactArguments();

    LauncherState state;
    findOwnExecutable(state);
    // The starting directory is always the current one: kaln has no
    // "-startingcwd:".
    enterOwnDirectory(state);

    logArguments(argc, argv);
    argv[0] = state.exePath;
    scanLauncherOptions(state, argc, argv);
    return runCompiler(state, argc, argv);
}

const char* compilerConfigPath(LauncherState& state) {
    if (state.configPath)
        return state.configPath;
    size_t length = strlen(state.exePath);
    bool windowedName = length > 5 && endsWithIgnoreCase(state.exePath, "w.exe");
    // The last characters go whatever they are; the extension is not looked at.
    size_t replaced = windowedName ? 5 : 4;
    char* stem = copyPrefix(state.exePath, length >= replaced ? length - replaced : length);
    state.configPath = concatStrings(stem, ".conf");
    free(stem);
    return state.configPath;
}
