#include "compiler.h"

#include "directives.h"
#include "jni_invocation.h"
#include "launch_config.h"
#include "messages.h"
#include "process_paths.h"
#include "text.h"
#include "vm_catalogue.h"

#include <cstdlib>

// The configuration, jvm.cfg and the Java home are read in the launcher's
// directory; the VM and the compiler run in the user's, so that relative
// names on the command line mean what the user typed. Paths from the
// configuration are made absolute before the directory changes.
int runCompiler(LauncherState& state, int argc, char** argv) {
    LaunchConfig config;
    resetLaunchConfig(config);
    const char* configPath = compilerConfigPath(state);
    if (!readConfiguration(config, configPath, argc, argv, nullptr))
        fatalError(msgConfigOpen, configPath);
    if (!javaHomeValid(config.javaHome))
        fatalError(msgNoSdk, config.javaHome);
    char* chosen = chooseVmLibrary(config);
    if (!chosen)
        refuseNoVm(config);
    if (!changeDirectory(state.startingDir))
        fatalError(msgCurrentDirectory, nullptr);

    char* vmLibrary = absolutePathList(state, chosen);
    free(chosen);
    char* classPath = absolutePathList(state, config.classPath.text);
    append(config.vmOptions, concatStrings("-Djava.class.path=", classPath));
    free(classPath);

    JavaVMOption* options = buildVmOptions(config.vmOptions, config.verbose);
    JavaVMInitArgs args = vmInitArgs(options, config.vmOptions.count);
    writeJavaLayoutLine(config);
    VmLibrary library;
    if (!loadVmLibrary(vmLibrary, config.verbose, library))
        refuseVmLibrary(vmLibrary, library);
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (library.createJavaVm(&vm, reinterpret_cast<void**>(&env), &args) < 0)
        refuseVmCreation(vmLibrary);
    int exitCode =
        callMainMethod(env, mainClassOrDefault(config), config.appArgs, config.vmOptions);
    vm->DestroyJavaVM();

    free(options);
    free(vmLibrary);
    freeAll(config.appArgs);
    freeAll(config.vmOptions);
    return exitCode;
}
