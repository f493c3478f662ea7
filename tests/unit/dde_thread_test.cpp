// The instance window is made while the launch still reads its
// configuration, which may switch shell integration off: until the service
// opens it answers no initiate, and a thread the launch turns out not to
// need leaves no window behind. Each test runs in a process of its own.
#include "dde_thread.h"
#include "event.h"
#include "launcher_state.h"
#include "test_support.h"
#include "win.h"

#include <dde.h>

#include <gtest/gtest.h>

namespace {

HWND ownInstanceWindow() {
    for (HWND window = FindWindowExA(nullptr, nullptr, "taviW", nullptr); window;
         window = FindWindowExA(nullptr, window, "taviW", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == GetCurrentProcessId())
            return window;
    }
    return nullptr;
}

int acknowledgements = 0;

LRESULT CALLBACK clientProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DDE_ACK) {
        ++acknowledgements;
        PostMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_TERMINATE,
                     reinterpret_cast<WPARAM>(window), 0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A DDE client on this thread, as a launcher that hands over would be.
struct Client {
    HWND window = nullptr;
    Client() {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = clientProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "DdeThreadTestClient";
        RegisterClassExA(&windowClass);
        window = CreateWindowExA(0, windowClass.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~Client() { DestroyWindow(window); }

    // How many conversations the instance window offers to an initiate.
    int answersFrom(HWND instance) const {
        acknowledgements = 0;
        ATOM application = GlobalAddAtomA("taviW");
        ATOM topic = GlobalAddAtomA("System");
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(instance, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(window),
                            MAKELPARAM(application, topic), SMTO_NORMAL, 5000, &ignored);
        GlobalDeleteAtom(application);
        GlobalDeleteAtom(topic);
        return acknowledgements;
    }
};

struct Launch {
    LauncherState state;
    Launch() {
        state.mainReturned = createManualResetEvent();
        state.searchDone = createManualResetEvent();
    }
};

TEST(DdeThread, AnswersNoInitiateUntilTheServiceOpens) {
    Launch launch;
    startDdeThread(launch.state);
    HWND instance = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (instance = ownInstanceWindow()) != nullptr; }, 10000));
    Client client;
    ASSERT_TRUE(client.window);
    EXPECT_EQ(client.answersFrom(instance), 0) << "answered before the service opened";
    openDdeService(launch.state);
    EXPECT_EQ(client.answersFrom(instance), 1);
}

TEST(DdeThread, StoppedBeforeItOpensLeavesNoWindow) {
    Launch launch;
    startDdeThread(launch.state);
    ASSERT_TRUE(waitUntil([] { return ownInstanceWindow() != nullptr; }, 10000));
    stopDdeThread();
    EXPECT_EQ(ownInstanceWindow(), nullptr);
}

} // namespace
