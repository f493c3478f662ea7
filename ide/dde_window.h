// What the DDE thread's two sides share: the names they go by on the desktop
// and the launcher record each of their windows carries.
#pragma once

#include "launcher_state.h"
#include "win.h"

// The instance window's class name is the DDE application name.
const char* const applicationName = "taviW";
const char* const topicName = "System";
const char* const conversationClass = "TaviDDEServerWindow";

inline LauncherState& stateOf(HWND window) {
    return *reinterpret_cast<LauncherState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// An initiate's atom 0 asks for any application or topic.
inline bool matches(ATOM asked, ATOM ours) {
    return asked == 0 || asked == ours;
}
