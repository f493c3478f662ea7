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

// Points one standard stream at the new console, unbuffered.
bool attachStream(const StandardStream& standard) {
    return moveStreamTo(standard.stream, GetStdHandle(standard.handleId), standard.mode) &&
           setvbuf(standard.stream, nullptr, _IONBF, 0) == 0;
}

} // namespace

// A stream opened on the handle takes the stream's place, so that every
// later use of the standard stream reaches the handle. Pointing the existing
// descriptor elsewhere is not enough: a windowed program started without
// standard handles has streams without a descriptor.
bool moveStreamTo(FILE* stream, void* handle, const char* mode) {
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_TEXT);
    FILE* moved = descriptor < 0 ? nullptr : _fdopen(descriptor, mode);
    if (!moved)
        return false;
    fflush(stream);
    *stream = *moved;
    return true;
}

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
    // open for the rest of the process. It is not inheritable: every program
    // the IDE starts would keep the file open, and the next launch could not
    // create it. The update process gets a duplicate of its own.
    HANDLE file = CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        fatalError(msgRedirectFailed, nullptr);
    if (!SetStdHandle(STD_OUTPUT_HANDLE, file) || !SetStdHandle(STD_ERROR_HANDLE, file))
        fatalError(msgRedirectFailed, nullptr);
}
