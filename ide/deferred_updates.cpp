/*
 * Looks for the marker of pending updates and, when both update directives are set, runs the
 * command line from updateCommandLine and waits for its end. Missing directives and a failing
 * installer are reported on stderr but still give true, so that runLaunchSequence goes on to the
 * IDE.
 */
#include "deferred_updates.h"

#include "command_lines.h"
#include "system_message.h"
#include "text.h"

#include <cstdio>
#include <cstdlib>

bool hasDeferredUpdates(const LauncherState& state, const char* userHome) {
    // With exeDir "C:\tavi\bin" this tests "C:\tavi\bin\..\lib\deferred-updates.xml", which is in
    // "C:\tavi\lib".
    if (pathExists(concatScratch(state.exeDir, "\\..\\lib\\deferred-updates.xml")))
        return true;
    if (!userHome)
        return false;
    return pathExists(concatScratch(userHome, "\\lib\\deferred-updates.xml"));
}

// The launcher itself never reads, changes or deletes the marker: the update
// installer does.
bool runDeferredUpdates(const LauncherState& state, LaunchConfig& config, int argc, char** argv) {
    if (!hasDeferredUpdates(state, config.userHome))
        return true;
    if (isNullOrEmpty(config.updateMainClass)) {
        fprintf(stderr, "WARNING: There are deferred updates but UpdateMainClass directive is not "
                        "set\n");
        return true;
    }
    if (isNullOrEmpty(config.updateClassPath)) {
        fprintf(stderr, "WARNING: There are deferred updates but UpdateClassPath directive is not "
                        "set\n");
        return true;
    }
    char* commandLine = updateCommandLine(argc, argv, config.updateMainClass);
    ProcessOutcome outcome = runAndWait(commandLine);
    // runAndWait returns after the process has ended or failed to start, so the buffer is no
    // longer in use.
    free(commandLine);
    if (outcome.started) {
        // An installer that ends with 3 gives "Exit code=3", and the launch continues.
        if (outcome.exitCode != 0)
            fprintf(stderr, "ERROR: Failed to install deferred updates. Exit code=%d\n",
                    int(outcome.exitCode));
        return true;
    }
    char* text = systemMessageText(outcome.error);
    if (!text) {
        fprintf(stderr, "ERROR: Failed to install deferred updates.\n");
        return false;
    }
    fprintf(stderr, "ERROR: Failed to install deferred updates.\n       %s\n", text);
    free(text);
    return true;
}
