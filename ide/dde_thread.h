// The single running IDE: the DDE thread that hands a launch's files to an
// IDE that already runs, and serves such hand-offs while its own IDE runs.
#pragma once

#include "launcher_state.h"

// Starts the DDE thread, which makes the instance window. The window answers
// no initiate until openDdeService: the configuration may yet switch shell
// integration off. A second call does nothing.
void startDdeThread(LauncherState& state);

// The launch has shell integration: starts the thread if need be and opens
// the service. When state.lookForInstance is set, searches first and returns
// only when the search is over. state.handedOff is then set when a running
// IDE took every file; when it took only some, their entries of state.argv
// are emptied and the launch goes on with the rest.
void openDdeService(LauncherState& state);

// The launch has no shell integration after all: a thread started for it
// destroys its windows, unopened, and ends.
void stopDdeThread();

// This process will start no VM: hand-offs from other launchers are no
// longer accepted, and commands held until main returned are refused.
void refuseHandOffs();
