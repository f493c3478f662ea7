// Pending updates of the IDE, installed by a waited-for run of the launcher
// in update mode before the IDE starts.
#pragma once

#include "launch_config.h"
#include "launcher_state.h"

// Whether deferred-updates.xml lies in the lib directory beside the
// executable's, or in the user directory's lib.
bool hasDeferredUpdates(const LauncherState& state, const char* userHome);

// Runs the update process when updates are pending. False when the launch
// must end without the IDE.
bool runDeferredUpdates(const LauncherState& state, LaunchConfig& config, int argc, char** argv);

struct ProcessOutcome {
    bool started;
    unsigned long exitCode; // when started
    unsigned long error;    // when not
};

// Starts the command line (its first part names the program), inheriting
// handles, environment and current directory, and waits for its end. It
// gets this process's standard handles, those that no other child may
// inherit (the -redirect file) too.
ProcessOutcome runAndWait(char* commandLine);
