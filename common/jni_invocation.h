// Hosting the Java VM in the launcher's own process: loading its library,
// creating it and calling the main class's static main.
#pragma once

#include "launch_config.h"
#include "launcher_state.h"

#include <jni.h>

// The entry points of a VM library, by their names in the JNI invocation interface.
typedef jint(JNICALL* CreateJavaVmFunction)(JavaVM** vm, void** env, void* args);
typedef jint(JNICALL* GetDefaultJavaVmInitArgsFunction)(void* args);

struct VmLibrary {
    CreateJavaVmFunction createJavaVm = nullptr;
    GetDefaultJavaVmInitArgsFunction getDefaultJavaVmInitArgs = nullptr;
    unsigned long loadError = 0; // the system's error when the library did not load
};

// Loads the library and finds both entry points. On failure says why on
// standard error and returns false; the library stays loaded on success. A
// library of another architecture than the launcher's ends the process with
// message 3, which says so.
bool loadVmLibrary(const char* path, bool verbose, VmLibrary& library);

// The ends of a launch whose VM does not start, each message with what was
// tried: no VM in the Java home (2), a library that did not load (3), a VM
// that refused to start (4).
[[noreturn]] void refuseNoVm(const LaunchConfig& config);
[[noreturn]] void refuseVmLibrary(const char* path, const VmLibrary& library);
[[noreturn]] void refuseVmCreation(const char* path);

// The JNI option array over the entries of options, which it borrows; with
// verbose each option is written to standard output.
JavaVMOption* buildVmOptions(const StringArray& options, bool verbose);

JavaVMInitArgs vmInitArgs(JavaVMOption* options, int32_t count);

// Finds the class and its main, passes appArgs in a String array and calls
// main. Every failure before the call ends the process; a missing class is
// reported with the class path of vmOptions. Returns when main has returned:
// the exit code 0, or 1 when main threw (its exception then described on
// standard error and cleared).
int callMainMethod(JNIEnv* env, const char* className, StringArray& appArgs,
                   const StringArray& vmOptions);

// Completes the VM options for the mode, starts the VM, runs main, signals
// state.mainReturned and destroys the VM. Returns callMainMethod's exit code.
int invokeMainClass(LauncherState& state, LaunchConfig& config, bool updateMode);
