// kaln's launch taken apart: the compiler launcher's steps, made through the
// same library calls, each timed in this fresh process (phase_clock.h). Run
// it many times and compare the medians: a step's first call in a process is
// what a launch pays.
//
//   launch_phases <kaln.conf> [arguments for the compiler...]
//
// Run it from the starting directory, with the program copied beside the
// configuration (the launcher reads relative paths against its directory).
#include "command_line.h"
#include "compiler.h"
#include "directives.h"
#include "environment.h"
#include "jni_invocation.h"
#include "launch_config.h"
#include "phase_clock.h"
#include "process_paths.h"
#include "proxy.h"
#include "text.h"
#include "vm_catalogue.h"

#include <cstdio>
#include <cstring>

namespace {

// The directory listings of AddJavaLibPath, apart from the other directives.
double listingMs = 0;

void parseTimed(LaunchConfig& config, const char* text, LineNumber number) {
    bool listing = strncmp(text, "AddJavaLibPath", 14) == 0;
    double begin = listing ? nowMs() : 0;
    parseConfigLine(config, text, number);
    if (listing)
        listingMs += nowMs() - begin;
}

} // namespace

int main(int argc, char** argv) {
    PhaseLine phases;
    startPhases(phases);
    if (argc < 2) {
        fprintf(stderr, "usage: launch_phases <kaln.conf> [arguments...]\n");
        return 2;
    }
    LauncherState state;
    state.exePath = moduleFileName();
    state.exeDir = removeFileSpec(state.exePath);
    state.startingDir = currentDirectory();
    if (!state.exeDir || !state.startingDir || !changeDirectory(state.exeDir))
        return 3;
    endPhase(phases, "paths");

    // readConfiguration's steps, less its java.library.path, ide.user.dir and FERRANT_HOME ones.
    LaunchConfig config;
    resetLaunchConfig(config);
    applyDirective(config, SetJavaHome, "..\\..\\jdk");
    assignText(config.libraryPath, environmentValue("PATH"));
    assignString(&config.configPath, concatStrings(argv[1]));
    double begin = nowMs();
    if (!forEachLine(argv[1], [&](const char* text, LineNumber number) {
            parseTimed(config, text, number);
        }))
        return 4;
    addPhase(phases, "directives", nowMs() - begin - listingMs);
    addPhase(phases, "listing", listingMs);
    phases.last = nowMs();
    loadVmCatalogue(config, argc - 1, argv + 1);
    endPhase(phases, "jvmcfg");
    discoverProxy(config);
    endPhase(phases, "proxy");
    interpretCommandLine(config, argc - 1, argv + 1, state.startingDir);
    endPhase(phases, "cmdline");

    char* chosen = chooseVmLibrary(config);
    if (!chosen || !changeDirectory(state.startingDir))
        return 5;
    char* vmLibrary = absolutePathList(state, chosen);
    char* classPath = absolutePathList(state, config.classPath.text);
    append(config.vmOptions, concatStrings("-Djava.class.path=", classPath));
    JavaVMOption* options = buildVmOptions(config.vmOptions, false);
    JavaVMInitArgs args = vmInitArgs(options, config.vmOptions.count);
    endPhase(phases, "options");
    VmLibrary library;
    if (!loadVmLibrary(vmLibrary, false, library))
        return 6;
    endPhase(phases, "loadvm");
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (library.createJavaVm(&vm, reinterpret_cast<void**>(&env), &args) < 0)
        return 7;
    endPhase(phases, "create");
    callMainMethod(env, mainClassOrDefault(config), config.appArgs, config.vmOptions);
    endPhase(phases, "main");
    vm->DestroyJavaVM();
    endPhase(phases, "destroy");
    printPhases(phases);
    return 0;
}
