#pragma once

#include "launch_config.h"

// Applies the process's arguments (argv[0] is the launcher and is skipped;
// empty entries were launcher options) over the configuration.
void interpretCommandLine(LaunchConfig& config, int argc, char** argv, const char* startingDir);

// The argument made absolute against base, unless it is an option, base is
// absent, or it is rooted already.
char* resolveAgainst(const char* argument, const char* base);
