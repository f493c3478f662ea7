#include "dde_thread.h"

#include "dde_code_page.h"
#include "dde_hand_off.h"
#include "dde_service.h"
#include "dde_window.h"
#include "event.h"
#include "messages.h"
#include "scoped_handle.h"
#include "system_calls.h"

#include <dde.h>

#include <cstdlib>

namespace {

const UINT searchMessage = WM_USER + 1;

// Signalled by the DDE thread once its windows exist or cannot be made.
HANDLE startedEvent = nullptr;

// A terminate, a timer or an acknowledgement means something only in the
// hand-off it belongs to: anything else is a stray message, however it came.
// Any process may post or send the window a close, a system close or a
// destroy: the window closes only when the launcher destroys it itself.
LRESULT CALLBACK instanceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
    case WM_SYSCOMMAND: // a hidden window has no system menu of its own
        return 0;
    case searchMessage:
        search(window);
        break;
    case WM_DDE_ACK:
        acknowledgeToHandOff(window, reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    case WM_DDE_INITIATE:
        acceptInitiate(window, reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    case WM_DDE_TERMINATE:
        terminateToHandOff(window, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_TIMER:
        timerToHandOff(window, wParam);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0); // wakes the loop, which ends once the window is gone
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool registerClass(const char* name, WNDPROC procedure) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = name;
    return systemCalls.registerClassEx(&windowClass) != 0;
}

HWND createInstanceWindow(LauncherState& state) {
    if (!registerClass(applicationName, instanceWindowProc) ||
        !registerClass(conversationClass, conversationWindowProc))
        return nullptr;
    HWND window = systemCalls.createWindowEx(
        0, applicationName, "Tavrin DDE Window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window) {
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
        markCodePage(window);
    }
    return window;
}

// The thread owns every DDE window of the process and runs their messages.
// Without its windows it cannot search or serve; the launch goes on without.
DWORD WINAPI ddeThreadMain(void* parameter) {
    LauncherState& state = *static_cast<LauncherState*>(parameter);
    HWND window = createInstanceWindow(state);
    signalEvent(startedEvent);
    if (!window) {
        signalEvent(state.searchDone);
        return 0;
    }
    if (state.lookForInstance)
        SendMessageA(window, searchMessage, 0, 0);
    // A message the system cannot deliver (a command block too large to
    // carry) fails one GetMessage; the service goes on with the next. A quit
    // message may come from any process (posted to the window or to this
    // thread): the loop ends only when the instance window is gone.
    MSG message = {};
    while (IsWindow(window)) {
        if (GetMessageA(&message, nullptr, 0, 0) <= 0)
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (state.handedOff)
        signalEvent(state.searchDone);
    return 0;
}

// A process that ends while its DDE thread still makes its windows (a launch
// whose main returns at once) takes the thread down in the middle of the
// window system's work, and under Wine then ends with a wrong exit code.
// The end of the process waits until the thread has made its windows.
void waitForDdeThreadStart() {
    WaitForSingleObject(startedEvent, 10000);
}

} // namespace

void startDdeThread(LauncherState& state) {
    fatalErrorDecided = refuseHandOffs;
    prepareService();
    startedEvent = createManualResetEvent();
    // Without the event that ends the wait for the search, the launch keeps
    // its files rather than race the hand-off.
    if (!state.searchDone)
        state.lookForInstance = false;
    ScopedHandle thread(systemCalls.createThread(nullptr, 0, ddeThreadMain, &state, 0, nullptr));
    // Without the thread there is no search to wait for.
    if (!thread.valid())
        return;
    atexit(waitForDdeThreadStart);
    if (state.lookForInstance)
        WaitForSingleObject(state.searchDone, INFINITE);
}
