#include "launcher.h"

#include "command_line.h"
#include "command_lines.h"
#include "dde_command.h"
#include "dde_thread.h"
#include "deferred_updates.h"
#include "directives.h"
#include "file_types.h"
#include "jni_invocation.h"
#include "launch_config.h"
#include "messages.h"
#include "process_flags.h"
#include "process_paths.h"
#include "text.h"

#include <cstdlib>
#include <cstring>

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

// Removes the first application argument that is arg as given or as
// resolved against the starting directory.
void removeApplicationArgument(LaunchConfig& config, const char* arg, const char* startingDir) {
    char* resolved = resolveAgainst(arg, startingDir);
    StringArray& args = config.appArgs;
    for (int32_t i = 0; i < args.count; ++i) {
        if (strcmp(args.data[i], arg) != 0 && strcmp(args.data[i], resolved) != 0)
            continue;
        free(args.data[i]);
        memmove(args.data + i, args.data + i + 1, size_t(args.count - i - 1) * sizeof *args.data);
        args.data[--args.count] = nullptr;
        break;
    }
    free(resolved);
}

// A hand-off that a running IDE took only in part empties the entries of the
// files it took; given holds the vector as it was before.
void dropHandedOverFiles(LaunchConfig& config, char** given, int argc, char** argv,
                         const char* startingDir) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] != given[i])
            removeApplicationArgument(config, given[i], startingDir);
}

// The hand-off to a running IDE and the file types. False when a running
// IDE took every file.
bool integrateWithShell(LauncherState& state, LaunchConfig& config, int argc, char** argv) {
    // An update process neither hands files over nor takes them: the IDE
    // that started it waits for it, and its own VM runs only the installer.
    if (!config.updateMode) {
        state.lookForInstance =
            !config.newInstance && config.fileArgCount > 0 && canHandOverAll(argc, argv);
        char** given = static_cast<char**>(malloc(size_t(argc) * sizeof *argv));
        if (given)
            memcpy(given, argv, size_t(argc) * sizeof *argv);
        else
            state.lookForInstance = false;
        openDdeService(state);
        bool handedOff = state.lookForInstance && state.handedOff;
        if (state.lookForInstance && !handedOff)
            dropHandedOverFiles(config, given, argc, argv, state.startingDir);
        free(given);
        if (handedOff)
            return false;
    }
    if (fileTypeKeyDefined())
        appendOption(config, "-Dide.shell.fileTypeKeyDefined=true");
    else
        registerFileTypes(state);
    appendOption(config, "-Dide.shell.enableFileTypeAssociation=true");
    return true;
}

// Whether the launch will have shell integration, as far as the arguments and
// the configuration file tell before they are read for good. The DDE thread
// then makes its window while they are read: the first window costs a launch
// some 10 ms under Wine, which it pays in full when made after them. A wrong
// guess costs only time: the service opens once the configuration is read,
// and a thread that the launch turns out not to need ends unopened.
bool shellIntegrationExpected(const char* configPath, int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "-update") == 0 || strstr(argv[i], noShellIntegrationOption))
            return false;
    return configurationKeepsShellIntegration(configPath);
}

} // namespace

int runLaunchSequence(LauncherState& state, int argc, char** argv) {
    LaunchConfig config;
    resetLaunchConfig(config);
    const char* configPath = deriveConfigPath(state);
    if (shellIntegrationExpected(configPath, argc, argv))
        startDdeThread(state);
    if (!readConfiguration(config, configPath, argc, argv, state.startingDir))
        fatalError(msgConfigOpen, configPath);
    if (browsedForJava)
        restartAfterBrowse(state);
    appendStartupProperties(config, configPath, state.startingDir);
    if (config.noShellIntegration || config.updateMode)
        stopDdeThread();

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
