// The single running IDE: the DDE thread that hands a launch's files to an
// IDE that already runs, and serves such hand-offs while its own IDE runs.
#pragma once

#include "launcher_state.h"

// Starts the DDE thread; when state.lookForInstance is set, returns only
// when the search is over. state.handedOff is then set when a running IDE
// took every file; when it took only some, their entries of state.argv are
// emptied and the launch goes on with the rest.
void startDdeThread(LauncherState& state);

// This process will start no VM: hand-offs from other launchers are no
// longer accepted, and commands held until main returned are refused.
void refuseHandOffs();
