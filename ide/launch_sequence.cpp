#include "launcher.h"

#include "command_lines.h"
#include "dde_command.h"
#include "dde_thread.h"
#include "deferred_updates.h"
#include "file_types.h"
#include "jni_invocation.h"
#include "launch_config.h"
#include "messages.h"
#include "process_flags.h"
#include "process_paths.h"
#include "text.h"

#include <cstdlib>

namespace {

void appendOption(LaunchConfig& config, const char* a, const char* b = nullptr,
                  const char* c = nullptr, const char* d = nullptr) {
    append(config.vmOptions, concatStrings(a, b, c, d));
}

// The user browsed for a Java home, which is stored by now: a new run of the
// launcher starts with it, in this process's current directory, told where
// the user started. Entry 0 goes in double quotes, every other saved
// argument is quoted so that it arrives as it was received.
void restartAfterBrowse(const LauncherState& state) {
    char* exePath = savedArgs[0];
    savedArgs[0] = concatStrings("\"", exePath, "\"");
    char** args = restartArguments(savedArgs, state.startingDir);
    restartLauncher(exePath, args);
    freeArgumentVector(args);
    free(exePath);
}

// The IDE learns how it was started: its arguments, this process, the
// configuration actually read and the user's directory.
void appendStartupProperties(LaunchConfig& config, const char* configPath,
                             const char* startingDir) {
    for (int32_t i = 0; savedArgs && savedArgs[i]; ++i)
        appendOption(config, "-Dide.startingArg", intToText(i), "=", savedArgs[i]);
    freeSavedArgs();
    appendOption(config, "-Dide.launcherProcessId=", intToText(int32_t(currentProcessId())));
    appendOption(config, "-Dide.config_pathname=", configPath);
    appendOption(config, "-Dide.startingcwd=", startingDir);
}

// The hand-off to a running IDE and the file types. False when a running
// IDE took the files.
bool integrateWithShell(LauncherState& state, LaunchConfig& config, int argc, char** argv) {
    // An update process neither hands files over nor takes them: the IDE
    // that started it waits for it, and its own VM runs only the installer.
    if (!config.updateMode) {
        state.lookForInstance =
            !config.newInstance && config.fileArgCount > 0 && canHandOverAll(argc, argv);
        startDdeThread(state);
        if (state.lookForInstance && state.handedOff)
            return false;
    }
    if (fileTypeKeyDefined())
        appendOption(config, "-Dide.shell.fileTypeKeyDefined=true");
    else
        registerFileTypes(state);
    appendOption(config, "-Dide.shell.enableFileTypeAssociation=true");
    return true;
}

} // namespace

int runLaunchSequence(LauncherState& state, int argc, char** argv) {
    LaunchConfig config;
    resetLaunchConfig(config);
    const char* configPath = deriveConfigPath(state);
    if (!readConfiguration(config, configPath, argc, argv, state.startingDir))
        fatalError(msgConfigOpen, configPath);
    if (browsedForJava)
        restartAfterBrowse(state);
    appendStartupProperties(config, configPath, state.startingDir);

    int exitCode = 0;
    bool goOn = config.noShellIntegration || integrateWithShell(state, config, argc, argv);
    if (goOn && config.updateMode) {
        exitCode = invokeMainClass(state, config, true);
    } else if (goOn) {
        if (runDeferredUpdates(state, config, argc, argv))
            exitCode = invokeMainClass(state, config, false);
        else
            refuseHandOffs();
    }
    freeAll(config.appArgs);
    freeAll(config.vmOptions);
    return exitCode;
}
