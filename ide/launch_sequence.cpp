#include "launcher.h"

#include "jni_invocation.h"
#include "launch_config.h"
#include "messages.h"

// The steps of a launch that exist so far: the configuration is read in full
// (file, Java home, jvm.cfg, proxy, command line), then the main class runs.
void runLaunchSequence(LauncherState& state, int argc, char** argv) {
    LaunchConfig config;
    resetLaunchConfig(config);
    const char* configPath = deriveConfigPath(state);
    if (!readConfiguration(config, configPath, argc, argv, state.startingDir))
        fatalError(msgConfigOpen, configPath);
    freeSavedArgs();
    invokeMainClass(state, config, config.updateMode);
    freeAll(config.appArgs);
    freeAll(config.vmOptions);
}
