/*
 * Defines the process-wide values in their starting state: flags off, no saved arguments.
 */
#include "process_flags.h"

bool noMessageBox = false;
bool consoleAllocated = false;
bool browsedForJava = false;
char** savedArgs = nullptr;
bool windowedLauncher = false;
