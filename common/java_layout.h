// The directory layouts of a Java home: the J2SE SDK's, whose runtime lies in
// jre\ beside the SDK's own tools, and that of JDK 9 and later, with no jre\,
// its VMs in bin\ and its jvm.cfg in lib\.
#pragma once

struct LaunchConfig;

struct JavaLayout {
    const char* name;            // what -verbose says of it; none for the J2SE layout
    const char* markers[3];      // the files below the home that make it; none ends the list
    const char* vmDirectories;   // below the home, before a VM's directory name
    const char* jvmCfgDirectory; // below the home
    bool jvmCfgByArchitecture;   // the architecture's jvm.cfg first, in a directory of its name
    bool archivesWhenMissing;    // tools.jar and dt.jar join the class path even when absent
    bool ignoreEntries;          // jvm.cfg may mark a VM IGNORE
};

extern const JavaLayout j2seLayout;
extern const JavaLayout jdk9Layout;

// The layout of the directory home: the J2SE layout wherever it is present,
// else that of JDK 9 and later; none when it has neither.
const JavaLayout* javaHomeLayout(const char* home);

// The layout of the record's Java home, decided once for each home it
// holds; a home of neither layout is taken in the J2SE layout.
const JavaLayout& javaLayoutOf(LaunchConfig& config);
