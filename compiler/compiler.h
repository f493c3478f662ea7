// The compiler launcher: its start-up and its own launch steps.
#pragma once

#include "launcher_state.h"

#include <cstdio>

int compilerMain(int argc, char** argv);

// The configuration path: the "-conf" file, else the executable's name with
// its last four characters (or "w.exe") replaced by ".conf".
const char* compilerConfigPath(LauncherState& state);

// Reads the configuration, then runs the main class in the user's directory;
// returns the exit code callMainMethod gives.
int runCompiler(LauncherState& state, int argc, char** argv);

// Every entry of a ';'-separated list made absolute against state.exeDir;
// empty entries dropped. None for none.
char* absolutePathList(const LauncherState& state, const char* list);

// The argument log's lines for the vector as the process received it.
void writeArgumentLog(FILE* log, int argc, char** argv);
