// The launcher that hands over: it searches the desktop for a running IDE
// launcher and posts its files to the first that answers.
#pragma once

#include "win.h"

// Broadcasts the initiate from the instance window; returns when the
// broadcast is over, the files handed off or kept.
void search(HWND window);

// Whether the broadcast runs: its answers arrive meanwhile.
bool searching();

// An acknowledgement that came to the instance window: the answer to the
// search's initiate or to a command.
void acknowledgeToHandOff(HWND window, HWND from, LPARAM lParam);

// A terminate or a timer that came to the instance window; it ends the
// hand-off only when it belongs to it.
void terminateToHandOff(HWND window, HWND from);
void timerToHandOff(HWND window, WPARAM timer);
