/*
 * Carries one launch from start-up to exit code, passing a single LauncherState through option
 * scanning, directory set-up and the launch sequence.
 */
#include "launcher.h"

#include "ansi_text.h"
#include "dll_search.h"
#include "event.h"
#include "exact_arguments.h"
#include "messages.h"
#include "process_flags.h"
#include "process_paths.h"
#include "text.h"
#include "win.h"

#include <cstdlib>

int launcherMain(int argc, char** argv) {
    excludeCurrentDirectoryFromDllSearch();
    loadAnsiLeadBytes();
    requireExactArguments();

    LauncherState state;
    state.argc = argc;
    state.argv = argv;

    scanEarlyOptions(state, argc, argv);

    state.mainReturned = createManualResetEvent();
    state.searchDone = createManualResetEvent();

    findOwnExecutable(state);
    // With "-startingcwd:" the current directory stays as it was.
    if (!state.startingDir)
        enterOwnDirectory(state);

    argv[0] = state.exePath;
    // Copied after "-pid:" and "-startingcwd:" are blanked but before the launcher options are, so
    // the saved vector still holds entries such as "-conf" and its operand.
    saveArgs(argc, argv);
    scanLauncherOptions(state, argc, argv);

    int exitCode = runLaunchSequence(state, argc, argv);

    if (consoleAllocated)
        WaitForSingleObject(GetStdHandle(STD_INPUT_HANDLE), INFINITE);
    closeEvent(state.searchDone);
    closeEvent(state.mainReturned);
    return exitCode;
}
