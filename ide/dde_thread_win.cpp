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

// The main thread's requests to the instance window. Any process may post
// these numbers too: only a request the main thread made is carried out.
const UINT searchMessage = WM_USER + 1;
const UINT stopMessage = WM_USER + 2;
volatile LONG searchAsked = 0;
volatile LONG stopAsked = 0;

bool takeRequest(volatile LONG& asked) {
    return InterlockedExchange(&asked, 0) == 1;
}

// Signalled by the DDE thread once its windows exist or cannot be made;
// instanceWindow is set before.
HANDLE startedEvent = nullptr;
HWND instanceWindow = nullptr;
ScopedHandle ddeThread;
bool ddeThreadTried = false;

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
        // Opened here, so that no initiate is answered before the search.
        if (takeRequest(searchAsked)) {
            openService();
            search(window);
        }
        return 0;
    case stopMessage:
        if (takeRequest(stopAsked))
            DestroyWindow(window);
        return 0;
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
    instanceWindow = window;
    signalEvent(startedEvent);
    if (!window)
        return 0;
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

// The instance window, once the thread has made it or failed to.
HWND madeInstanceWindow() {
    WaitForSingleObject(startedEvent, INFINITE);
    return instanceWindow;
}

} // namespace

void startDdeThread(LauncherState& state) {
    if (ddeThreadTried)
        return;
    ddeThreadTried = true;
    fatalErrorDecided = refuseHandOffs;
    prepareService();
    startedEvent = createManualResetEvent();
    ddeThread.reset(systemCalls.createThread(nullptr, 0, ddeThreadMain, &state, 0, nullptr));
    if (ddeThread.valid())
        atexit(waitForDdeThreadStart);
}

void openDdeService(LauncherState& state) {
    startDdeThread(state);
    // Without the thread there is no search to wait for; without the event
    // that ends the wait, the launch keeps its files rather than race the
    // hand-off.
    if (!ddeThread.valid() || !state.searchDone)
        state.lookForInstance = false;
    if (!state.lookForInstance) {
        openService();
        return;
    }
    InterlockedExchange(&searchAsked, 1);
    HWND window = madeInstanceWindow();
    if (!window || !PostMessageA(window, searchMessage, 0, 0)) {
        // No search: the window, if any, serves as one that found nobody.
        InterlockedExchange(&searchAsked, 0);
        state.lookForInstance = false;
        openService();
        return;
    }
    WaitForSingleObject(state.searchDone, INFINITE);
}

void stopDdeThread() {
    if (!ddeThread.valid())
        return;
    InterlockedExchange(&stopAsked, 1);
    HWND window = madeInstanceWindow();
    if (window && PostMessageA(window, stopMessage, 0, 0))
        WaitForSingleObject(ddeThread.get(), 10000);
}
