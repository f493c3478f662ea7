// The per-process record of an IDE launcher.
#pragma once

#include <cstdint>

struct JavaVM_;

struct LauncherState {
    char* startingDir = nullptr; // where the user's relative names resolve
    char* configPath = nullptr;  // full path of the configuration file
    char* exePath = nullptr;     // full path of the running executable
    char* exeDir = nullptr;      // exePath without its last component
    JavaVM_* javaVm = nullptr;
    int32_t argc = 0;
    char** argv = nullptr; // the process's own vector, edited in place
    bool lookForInstance = false;
    bool handedOff = false;
    void* searchDone = nullptr;   // manual-reset event
    void* mainReturned = nullptr; // manual-reset event
};

// The running executable's full path and its directory; the launch ends with
// MessageId 9 when the system cannot tell them.
void findOwnExecutable(LauncherState& state);

// The current directory becomes the starting directory, and the executable's
// directory the current one; the launch ends with MessageId 10 when that
// fails.
void enterOwnDirectory(LauncherState& state);
