#include "launcher.h"

#include "messages.h"
#include "process_flags.h"
#include "text.h"
#include "win.h"

#include <shlwapi.h>

#include <cstdlib>

namespace {

// Windows paths are at most 32767 characters; no buffer need grow past that.
const DWORD longestPath = 32768;

// GetModuleFileNameA cuts the path to the buffer without saying so, except by
// filling it completely; grow until the whole path fits.
char* moduleFileName() {
    for (DWORD size = MAX_PATH; size <= 2 * longestPath; size *= 2) {
        char* buffer = static_cast<char*>(malloc(size));
        DWORD length = GetModuleFileNameA(nullptr, buffer, size);
        if (length == 0) {
            free(buffer);
            return nullptr;
        }
        if (length < size) {
            buffer[length] = '\0';
            return buffer;
        }
        free(buffer);
    }
    return nullptr;
}

// GetCurrentDirectoryA returns the size it needs when the buffer is short.
char* currentDirectory() {
    DWORD size = MAX_PATH;
    for (int attempt = 0; attempt < 4; ++attempt) {
        char* buffer = static_cast<char*>(malloc(size));
        DWORD length = GetCurrentDirectoryA(size, buffer);
        if (length > 0 && length < size)
            return buffer;
        free(buffer);
        if (length == 0)
            return nullptr;
        size = length;
    }
    return nullptr;
}

HANDLE createManualResetEvent() {
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

} // namespace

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
    state.exeDir = concatStrings(state.exePath);
    if (!PathRemoveFileSpecA(state.exeDir))
        fatalError(msgModuleFileName, nullptr);

    if (!state.startingDir) {
        state.startingDir = currentDirectory();
        if (!state.startingDir || !SetCurrentDirectoryA(state.exeDir))
            fatalError(msgCurrentDirectory, nullptr);
    }

    argv[0] = state.exePath;
    saveArgs(argc, argv);
    scanLauncherOptions(state, argc, argv);

    runLaunchSequence(state, argc, argv);

    if (consoleAllocated)
        WaitForSingleObject(GetStdHandle(STD_INPUT_HANDLE), INFINITE);
    CloseHandle(state.searchDone);
    CloseHandle(state.mainReturned);
    return 0;
}
