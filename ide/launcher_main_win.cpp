#include "launcher.h"

#include "event.h"
#include "messages.h"
#include "process_flags.h"
#include "process_paths.h"
#include "text.h"
#include "win.h"

#include <cstdlib>

int launcherMain(int argc, char** argv) {
    LauncherState state;
    state.argc = argc;
    state.argv = argv;

    scanEarlyOptions(state, argc, argv);

    state.mainReturned = createManualResetEvent();
    state.searchDone = createManualResetEvent();

    state.exePath = moduleFileName();
    if (!state.exePath)
        fatalError(msgModuleFileName, nullptr);
    state.exeDir = removeFileSpec(state.exePath);
    if (!state.exeDir)
        fatalError(msgModuleFileName, nullptr);

    if (!state.startingDir) {
        state.startingDir = currentDirectory();
        if (!state.startingDir || !changeDirectory(state.exeDir))
            fatalError(msgCurrentDirectory, nullptr);
    }

    argv[0] = state.exePath;
    saveArgs(argc, argv);
    scanLauncherOptions(state, argc, argv);

    runLaunchSequence(state, argc, argv);

    if (consoleAllocated)
        WaitForSingleObject(GetStdHandle(STD_INPUT_HANDLE), INFINITE);
    closeEvent(state.searchDone);
    closeEvent(state.mainReturned);
    return 0;
}
