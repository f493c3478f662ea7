#include "launcher.h"

#include "system_calls.h"

#include <cerrno>
#include <cstdio>

// _execv starts the new process with the entries joined by blanks and ends
// this one with exit code 0; it returns only when the start failed. What the
// streams hold is written first, since the process ends without flushing.
void restartLauncher(const char* exePath, char** args) {
    fflush(stdout);
    fflush(stderr);
    systemCalls.execv(exePath, args);
    fprintf(stderr, "_execv() failed, err=%d", errno);
}
