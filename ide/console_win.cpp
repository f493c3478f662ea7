#include "launcher.h"

#include "messages.h"
#include "process_flags.h"
#include "win.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

struct StandardStream {
    DWORD handleId;
    FILE* stream;
    const char* mode;
};

// Points one C stream at the new console: a stream opened on the console's
// handle takes the standard stream's place, so that every later write
// through the standard stream reaches the console. Pointing the existing
// descriptor elsewhere is not enough: a windowed program started without
// standard handles has streams without a descriptor.
bool attachStream(const StandardStream& standard) {
    HANDLE handle = GetStdHandle(standard.handleId);
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_TEXT);
    FILE* console = descriptor < 0 ? nullptr : _fdopen(descriptor, standard.mode);
    if (!console)
        return false;
    fflush(standard.stream); // what it holds still goes where it was meant to
    *standard.stream = *console;
    return setvbuf(standard.stream, nullptr, _IONBF, 0) == 0;
}

} // namespace

void allocateConsole() {
    if (!AllocConsole())
        fatalError(msgConsoleAllocation, nullptr);
    consoleAllocated = true;
    const StandardStream streams[] = {
        {STD_OUTPUT_HANDLE, stdout, "w"},
        {STD_INPUT_HANDLE, stdin, "r"},
        {STD_ERROR_HANDLE, stderr, "w"},
    };
    for (const StandardStream& standard : streams)
        if (!attachStream(standard))
            fatalError(msgConsoleAllocation, nullptr);
}

void redirectOutput(const char* fileName) {
    // The handle becomes the process's standard output and error and stays
    // open for the rest of the process.
    HANDLE file = CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        fatalError(msgRedirectFailed, nullptr);
    if (!SetStdHandle(STD_OUTPUT_HANDLE, file) || !SetStdHandle(STD_ERROR_HANDLE, file))
        fatalError(msgRedirectFailed, nullptr);
}
