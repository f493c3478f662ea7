#include "dde_service.h"

#include "dde_code_page.h"
#include "dde_command.h"
#include "dde_hand_off.h"
#include "dde_thread.h"
#include "dde_window.h"
#include "event.h"
#include "java_string.h"
#include "scoped_handle.h"

#include <dde.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A client that does not take the answer to its initiate in this time is
// given up, as the search gives up a window that does not answer. The
// client is inside its broadcast, which may have waited seconds for hung
// windows: the system may judge it hung then, and an answer that aborts on
// a hung receiver would fail at once.
const UINT answerTimeoutMs = 3000;
const WORD commandTaken = 0x8000; // DDEACK with fAck set
const WORD commandRefused = 0x0000;

// Used by the DDE thread alone.
JNIEnv* attachedEnv = nullptr;

// Open conversations with the client that opened each. Clients that never
// terminate (or died) would otherwise use up the desktop's window quota.
// What a client holds counts by the process that owns its window, which may
// be another than the one that asked (any window can be named as the
// client): a process holds at most clientLimit, a conversation that carries
// no command for idleMs is closed, and when every place is taken the oldest
// idle one of the process that holds most makes room, so that a launcher's
// hand-off always finds a place.
const int conversationLimit = 64;
const int clientLimit = 4;
const UINT idleMs = 5000;
const UINT_PTR idleTimer = 1;
struct Conversation {
    HWND window;
    HWND client;
    DWORD clientProcess;
    DWORD lastUse; // tick count at its start and at the end of each command
    UINT codePage; // the client's, in which its commands come
};
Conversation conversations[conversationLimit];

// The process that owns a window; 0 when the window is gone.
DWORD processOf(HWND window) {
    DWORD process = 0;
    if (!GetWindowThreadProcessId(window, &process))
        return 0;
    return process;
}

bool processEnded(DWORD process) {
    ScopedHandle handle(OpenProcess(SYNCHRONIZE, FALSE, process));
    if (!handle.valid())
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    return WaitForSingleObject(handle.get(), 0) == WAIT_OBJECT_0;
}

// A client window that no longer exists, or whose process has ended, holds
// nothing: no terminate can come for its conversations.
bool clientGone(const Conversation& conversation) {
    DWORD process = processOf(conversation.client);
    return process == 0 || process != conversation.clientProcess || processEnded(process);
}

void closeConversation(Conversation& conversation) {
    PostMessageA(conversation.client, WM_DDE_TERMINATE,
                 reinterpret_cast<WPARAM>(conversation.window), 0);
    DestroyWindow(conversation.window);
    conversation = Conversation{};
}

int heldBy(DWORD process) {
    int held = 0;
    for (const Conversation& conversation : conversations)
        if (conversation.window && conversation.clientProcess == process)
            ++held;
    return held;
}

// The oldest conversation of the process that holds most.
Conversation* leastNeeded() {
    Conversation* chosen = nullptr;
    int chosenHeld = 0;
    for (Conversation& conversation : conversations) {
        int held = heldBy(conversation.clientProcess);
        if (!chosen || held > chosenHeld ||
            (held == chosenHeld && LONG(conversation.lastUse - chosen->lastUse) < 0)) {
            chosen = &conversation;
            chosenHeld = held;
        }
    }
    return chosen;
}

// A place for a conversation with a client of that process; none when the
// process holds its share. A slot is taken while its window exists: only
// the window's real end frees it, not a destroy message that any process
// can post.
Conversation* freeConversation(DWORD process) {
    for (Conversation& conversation : conversations) {
        if (conversation.window && !IsWindow(conversation.window))
            conversation = Conversation{};
        else if (conversation.window && clientGone(conversation))
            closeConversation(conversation);
    }
    if (heldBy(process) >= clientLimit)
        return nullptr;
    for (Conversation& conversation : conversations)
        if (!conversation.window)
            return &conversation;
    Conversation* room = leastNeeded();
    closeConversation(*room);
    return room;
}

Conversation* conversationOf(HWND window) {
    for (Conversation& conversation : conversations)
        if (conversation.window == window)
            return &conversation;
    return nullptr;
}

// Signalled by the main thread when no VM will run in this process.
HANDLE noVmEvent = nullptr;
volatile LONG refusing = 0;
// Set once the launch knows that it has shell integration.
volatile LONG serviceOpen = 0;

// Once a conversation has carried no command for idleMs, it is ended.
void checkIdle(HWND window) {
    Conversation* conversation = conversationOf(window);
    if (conversation && GetTickCount() - conversation->lastUse >= idleMs)
        closeConversation(*conversation);
}

// Commands are held until main has returned. A launcher that has handed off,
// that will run no VM, or that cannot tell when main returns, would hold
// another launcher's commands for ever: it accepts no conversation.
bool serves(const LauncherState& state) {
    return serviceOpen && !state.handedOff && !refusing && state.mainReturned;
}

// The IDE's shell integration takes the command as the exact Java string of
// its ANSI text; the IDE interprets it. A failed lookup leaves an exception
// pending, which is cleared before anything else is called; one thrown by
// runCommand is described, as a Java thread's uncaught exception is.
void callRunCommand(JNIEnv* env, const char* command) {
    jclass shell = env->FindClass("ferrant/ideimpl/shell/ShellIntegration");
    if (!shell) {
        env->ExceptionClear();
        fprintf(stderr, "ERROR: Can't find ferrant.ideimpl.shell.ShellIntegration\n");
        return;
    }
    jmethodID runCommand = env->GetStaticMethodID(shell, "runCommand", "(Ljava/lang/String;)V");
    if (!runCommand) {
        env->ExceptionClear();
        fprintf(stderr, "ERROR: Can't find runCommand method\n");
    } else if (jstring text = newJavaString(env, command)) {
        env->CallStaticVoidMethod(shell, runCommand, text);
        if (env->ExceptionCheck())
            env->ExceptionDescribe(); // and clears it
        env->DeleteLocalRef(text);
    } else {
        env->ExceptionClear(); // the string could not be made
    }
    env->DeleteLocalRef(shell);
}

// Whether main has returned; false when no VM will come. Without the event
// that says so, main's own event is waited for alone.
bool waitForMain(const LauncherState& state) {
    if (!noVmEvent)
        return WaitForSingleObject(state.mainReturned, INFINITE) == WAIT_OBJECT_0;
    HANDLE events[2] = {state.mainReturned, noVmEvent};
    return WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0;
}

// Waits until main has returned, then passes the command to the IDE on this
// thread, attached to the VM once and for good. False when the command
// cannot run because no VM will come.
bool runJavaCommand(LauncherState& state, const char* command) {
    if (!waitForMain(state))
        return false;
    if (!attachedEnv) {
        void* env = nullptr;
        // A daemon: DestroyJavaVM waits for the IDE's threads, not for this one.
        if (state.javaVm->AttachCurrentThreadAsDaemon(&env, nullptr) != 0)
            return true;
        attachedEnv = static_cast<JNIEnv*>(env);
    }
    callRunCommand(attachedEnv, command);
    return true;
}

void acknowledge(HWND conversation, HWND client, LPARAM lParam, WORD status, HGLOBAL block) {
    LPARAM ack = ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK, status,
                                reinterpret_cast<UINT_PTR>(block));
    if (!PostMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(conversation), ack)) {
        GlobalFree(block);
        FreeDDElParam(WM_DDE_ACK, ack);
    }
}

// The block may come from any process: the command is read within the
// block's own size, never past it.
LRESULT executeCommand(HWND conversation, HWND client, LPARAM lParam) {
    UINT_PTR unused = 0;
    UINT_PTR handle = 0;
    UnpackDDElParam(WM_DDE_EXECUTE, lParam, &unused, &handle);
    HGLOBAL block = reinterpret_cast<HGLOBAL>(handle);
    const char* text = static_cast<const char*>(GlobalLock(block));
    char* command = text ? takeCommand(text, GlobalSize(block)) : nullptr;
    if (text)
        GlobalUnlock(block);
    if (!command) {
        acknowledge(conversation, client, lParam, commandRefused, block);
        return DefWindowProcA(conversation, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(client),
                              lParam);
    }
    Conversation* open = conversationOf(conversation);
    char* own = commandInOwnCodePage(command, open ? open->codePage : 0);
    free(command);
    bool ran = own && runJavaCommand(stateOf(conversation), own);
    free(own);
    acknowledge(conversation, client, lParam, ran ? commandTaken : commandRefused, block);
    if ((open = conversationOf(conversation)))
        open->lastUse = GetTickCount();
    return 0;
}

} // namespace

void prepareService() {
    noVmEvent = createManualResetEvent();
}

void acceptInitiate(HWND window, HWND client, LPARAM lParam) {
    LauncherState& state = stateOf(window);
    // A client whose names have no exact form here keeps its files.
    UINT codePage = codePageOf(client);
    if (searching() || client == window || !serves(state) || !takesTextsOf(codePage))
        return;
    ATOM application = GlobalAddAtomA(applicationName);
    ATOM topic = GlobalAddAtomA(topicName);
    Conversation* place = nullptr;
    HWND conversation = nullptr;
    DWORD process = processOf(client);
    if (process && matches(LOWORD(lParam), application) && matches(HIWORD(lParam), topic))
        place = freeConversation(process);
    if (place)
        conversation = CreateWindowExA(0, conversationClass, nullptr, WS_CHILD, 0, 0, 0, 0, window,
                                       nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!conversation) {
        GlobalDeleteAtom(application);
        GlobalDeleteAtom(topic);
        return;
    }
    *place = Conversation{conversation, client, process, GetTickCount(), codePage};
    SetWindowLongPtrA(conversation, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    SetTimer(conversation, idleTimer, idleMs, nullptr);
    // The atoms pass to the client with the acknowledgement. A client that
    // does not take it in time cannot use the conversation; the atoms stay
    // with the answer, which it may still take.
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(conversation),
                             MAKELPARAM(application, topic), SMTO_NORMAL, answerTimeoutMs,
                             &ignored))
        DestroyWindow(conversation);
}

LRESULT CALLBACK conversationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DDE_EXECUTE:
        return executeCommand(window, reinterpret_cast<HWND>(wParam), lParam);
    case WM_DDE_TERMINATE:
        // Only the client ends its conversation.
        if (Conversation* open = conversationOf(window)) {
            if (open->client == reinterpret_cast<HWND>(wParam))
                closeConversation(*open);
        }
        return 0;
    case WM_TIMER:
        if (wParam == idleTimer)
            checkIdle(window);
        return 0;
    case WM_CLOSE: // from another process: only the service ends its windows
    case WM_SYSCOMMAND:
    case WM_DESTROY:
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void openService() {
    InterlockedExchange(&serviceOpen, 1);
}

void refuseHandOffs() {
    InterlockedExchange(&refusing, 1);
    if (noVmEvent)
        signalEvent(noVmEvent);
}
