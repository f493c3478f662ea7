// kaln's launch taken apart: the compiler launcher's steps, made through the
// same library calls, each timed in this fresh process. Prints one line of
// "step=ms" pairs; run it many times and compare the medians, since a step's
// first call in a process is what a launch pays.
//
//   launch_phases <kaln.conf> [arguments for the compiler...]
//
// Run it from the starting directory, with the program copied beside the
// configuration (the launcher reads relative paths against its directory).
#include "compiler.h"
#include "directives.h"
#include "environment.h"
#include "jni_invocation.h"
#include "launch_config.h"
#include "process_paths.h"
#include "proxy.h"
#include "text.h"
#include "vm_catalogue.h"
#include "win.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double nowMs() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * double(counter.QuadPart) / double(frequency.QuadPart);
}

std::string line;
double last = 0;

void step(const char* name) {
    double now = nowMs();
    char text[64];
    snprintf(text, sizeof text, "%s%s=%.2f", line.empty() ? "" : " ", name, now - last);
    line += text;
    last = nowMs();
}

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
    last = nowMs();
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
    step("paths");

    // readConfiguration's steps, one by one.
    LaunchConfig config;
    resetLaunchConfig(config);
    applyDirective(config, SetJavaHome, "..\\..\\jdk");
    assignText(config.libraryPath, environmentValue("PATH"));
    assignString(&config.configPath, concatStrings(argv[1]));
    if (!forEachLine(argv[1], [&](const char* text, LineNumber number) {
            parseTimed(config, text, number);
        }))
        return 4;
    double configMs = nowMs() - last;
    last = nowMs();
    line += " directives=" + std::to_string(configMs - listingMs).substr(0, 5) +
            " listing=" + std::to_string(listingMs).substr(0, 5);
    loadVmCatalogue(config, argc - 1, argv + 1);
    step("jvmcfg");
    discoverProxy(config);
    step("proxy");
    interpretCommandLine(config, argc - 1, argv + 1, state.startingDir);
    step("cmdline");

    char* chosen = chooseVmLibrary(config);
    if (!chosen || !changeDirectory(state.startingDir))
        return 5;
    char* vmLibrary = absolutePathList(state, chosen);
    char* classPath = absolutePathList(state, config.classPath.text);
    append(config.vmOptions, concatStrings("-Djava.class.path=", classPath));
    JavaVMOption* options = buildVmOptions(config.vmOptions, false);
    JavaVMInitArgs args = vmInitArgs(options, config.vmOptions.count);
    step("options");
    VmLibrary library;
    if (!loadVmLibrary(vmLibrary, false, library))
        return 6;
    step("loadvm");
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (library.createJavaVm(&vm, reinterpret_cast<void**>(&env), &args) < 0)
        return 7;
    step("create");
    callMainMethod(env, mainClassOrDefault(config), config.appArgs);
    step("main");
    vm->DestroyJavaVM();
    step("destroy");
    printf("%s\n", line.c_str());
    fflush(stdout);
    return 0;
}
