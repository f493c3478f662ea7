// The service that takes commands: running launchers accept the initiates of
// new ones and pass their commands to the IDE once main has returned.
#pragma once

#include "win.h"

// Makes what the service needs before any initiate comes.
void prepareService();

// From now on initiates are answered; before, the instance window is as
// good as none.
void openService();

// An initiate that came to the instance window.
void acceptInitiate(HWND window, HWND client, LPARAM lParam);

LRESULT CALLBACK conversationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
