#include "launcher.h"

#include "launch_config.h"
#include "messages.h"

// The steps of a launch that exist so far: the configuration is read in full
// (file, Java home, jvm.cfg, proxy, command line); the VM launch follows.
void runLaunchSequence(LauncherState& state, int argc, char** argv) {
    LaunchConfig config;
    resetLaunchConfig(config);
    const char* configPath = deriveConfigPath(state);
    if (!readConfiguration(config, configPath, argc, argv, state.startingDir))
        fatalError(msgConfigOpen, configPath);
    freeSavedArgs();
    freeAll(config.appArgs);
    freeAll(config.vmOptions);
}
