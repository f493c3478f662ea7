// The architecture the launchers are built for, and what to tell a user whose
// VM library is of another one: a process loads only libraries of its own.
#pragma once

#include <cstdint>

// Machine types of a PE image's file header.
const uint16_t machineUnknown = 0x0000;
const uint16_t machineI386 = 0x014c;
const uint16_t machineAmd64 = 0x8664;

struct Architecture {
    uint16_t machine;            // its PE machine type
    const char* jvmCfgDirectory; // below an SDK's jre\lib, where its jvm.cfg lies
    // Whether that jvm.cfg may mark a VM IGNORE: the 64-bit SDKs of the J2SE
    // layout mark so the client VM they do not ship.
    bool jvmCfgIgnores;
};

// Chosen when the launchers are compiled.
extern const Architecture launcherArchitecture;

// The argument of message 3 for a library of machine type library that a
// launcher of machine type launcher cannot load: the path, what each is and
// which launchers to use instead. None when the two agree or the library's
// type is unknown.
char* architectureMismatch(const char* path, uint16_t library, uint16_t launcher);

// The line on standard error that goes with it.
char* architectureMismatchLine(const char* path, uint16_t library, uint16_t launcher);
