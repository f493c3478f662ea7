/*
 * Ends the process by exit, which runs atexit handlers but leaves the callers' local objects
 * undestroyed.
 */
#include "process_end.h"

#include <cstdlib>

void endProcess(int exitCode) {
    exit(exitCode);
}
