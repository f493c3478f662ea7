/*
 * Finds the running executable and moves the process into its directory. findOwnExecutable must
 * run first, as enterOwnDirectory changes to the exeDir it stored.
 */
#include "launcher_state.h"

#include "messages.h"
#include "process_paths.h"

void findOwnExecutable(LauncherState& state) {
    state.exePath = moduleFileName();
    if (!state.exePath)
        fatalError(msgModuleFileName, nullptr);
    state.exeDir = removeFileSpec(state.exePath);
    if (!state.exeDir)
        fatalError(msgModuleFileName, nullptr);
}

void enterOwnDirectory(LauncherState& state) {
    // Read before the change, which loses the user's directory.
    state.startingDir = currentDirectory();
    if (!state.startingDir || !changeDirectory(state.exeDir))
        fatalError(msgCurrentDirectory, nullptr);
}
