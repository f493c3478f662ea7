// The runtime's VM catalogue (jvm.cfg) and the choice of the jvm.dll to load.
#pragma once

#include "launch_config.h"

// With ignoreEntries, a VM of the kind IGNORE is passed over; otherwise that
// kind is unknown. The message about an unknown kind names the file and the
// line number when they are given.
void parseJvmCfgLine(LaunchConfig& config, const char* line, bool ignoreEntries = false,
                     const char* path = nullptr, LineNumber lineNumber = 0);

// Settles the Java home, reads jvm.cfg and adds the SDK's archives.
void loadVmCatalogue(LaunchConfig& config, int argc, char** argv);

// The full path of the jvm.dll to load, or none.
char* chooseVmLibrary(LaunchConfig& config);

// <target>\jvm.dll in the directory of the Java home's layout that holds its
// VMs (jre\bin, or bin in JDK 9 and later) when it exists, else none.
char* vmLibraryPath(LaunchConfig& config, const char* target);

// With -verbose, the line that names the Java home's layout, for any other
// than the J2SE one.
void writeJavaLayoutLine(LaunchConfig& config);
