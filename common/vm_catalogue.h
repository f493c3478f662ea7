// The runtime's VM catalogue (jvm.cfg) and the choice of the jvm.dll to load.
#pragma once

#include "launch_config.h"

void parseJvmCfgLine(LaunchConfig& config, const char* line);

// Settles the Java home, reads jvm.cfg and adds the SDK's archives.
void loadVmCatalogue(LaunchConfig& config, int argc, char** argv);

// The full path of the jvm.dll to load, or none.
char* chooseVmLibrary(LaunchConfig& config);

// javaHome\jre\bin\<target>\jvm.dll when it exists, else none.
char* vmLibraryPath(const LaunchConfig& config, const char* target);
