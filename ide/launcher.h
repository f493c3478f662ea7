// Start-up of the IDE launchers.
#pragma once

#include "launcher_state.h"

#include <cstdio>

int launcherMain(int argc, char** argv);

// "-pid:" and "-startingcwd:".
void scanEarlyOptions(LauncherState& state, int argc, char** argv);

// "-console", "-redirect", "-nomsgbox", "-conf" and "-configure".
void scanLauncherOptions(LauncherState& state, int argc, char** argv);

void allocateConsole();
void redirectOutput(const char* fileName);

// Waits at most timeoutMs for the process to end; nothing when it cannot be
// opened.
void waitForProcess(long processId, unsigned long timeoutMs);
// The wait that "-pid:" uses; a test replaces it.
extern void (*processWaiter)(long processId, unsigned long timeoutMs);

// Makes stream write to (or read from) the system handle from now on; what it
// held so far still goes where it was meant to.
bool moveStreamTo(FILE* stream, void* handle, const char* mode);

void resolveConfigPath(LauncherState& state, const char* operand);
char* deriveConfigPath(LauncherState& state);

// The configuration file beside an executable: "<name>w.exe" and "<name>.exe"
// both read "<name>.conf".
char* configPathForExecutable(const char* exePath);

void saveArgs(int argc, char** argv);
void freeSavedArgs();

// The process's exit code when the launch has ended: 0, or main's as
// invokeMainClass returns it.
int runLaunchSequence(LauncherState& state, int argc, char** argv);

// Replaces the process by a new run of exePath with the vector args; returns
// only when that failed, after saying so.
void restartLauncher(const char* exePath, char** args);
