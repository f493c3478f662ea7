#include "dde_thread.h"

#include "dde_command.h"
#include "event.h"
#include "java_string.h"
#include "messages.h"
#include "process_paths.h"
#include "scoped_handle.h"
#include "system_calls.h"
#include "win.h"

#include <dde.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The instance window's class name is the DDE application name.
const char* const applicationName = "taviW";
const char* const topicName = "System";
const char* const conversationClass = "TaviDDEServerWindow";
const UINT searchMessage = WM_USER + 1;
const UINT searchTimeoutMs = 3000;
const UINT closingTimeoutMs = 3000;
const UINT_PTR closingTimer = 0;
// A client that does not take the answer to its initiate in this time is
// given up, as the search gives up a window that does not answer.
const UINT answerTimeoutMs = 3000;
const WORD commandTaken = 0x8000; // DDEACK with fAck set
const WORD commandRefused = 0x0000;

// Used by the DDE thread alone.
bool searchInProgress = false;
HWND handOffPartner = nullptr;
ATOM searchApplication = 0;
ATOM searchTopic = 0;
JNIEnv* attachedEnv = nullptr;
// After the hand-off: the terminate is posted and the timer runs.
bool closing = false;
// The partner's window was gone: the window closes once the broadcast is
// over, not inside it, where later answers still arrive.
bool closeAfterSearch = false;

// The command blocks posted to the partner and not yet acknowledged: only
// these are freed, whatever block an acknowledgement names.
HGLOBAL* sentBlocks = nullptr;
int sentCount = 0;

// Open conversations with the client that opened each. Clients that never
// terminate (or died) would otherwise use up the desktop's window quota.
const int conversationLimit = 64;
struct Conversation {
    HWND window;
    HWND client;
};
Conversation conversations[conversationLimit];

// Signalled by the main thread when no VM will run in this process.
HANDLE noVmEvent = nullptr;
volatile LONG refusing = 0;

// Signalled by the DDE thread once its windows exist or cannot be made.
HANDLE startedEvent = nullptr;

LauncherState& stateOf(HWND window) {
    return *reinterpret_cast<LauncherState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

bool matches(ATOM asked, ATOM ours) {
    return asked == 0 || asked == ours;
}

// ---------------------------------------------------------------------------
// The client side: the search and the hand-off.

// False when the command could not be posted.
bool postCommand(HWND window, const char* fullPath) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, openCommandSize(fullPath));
    if (!block)
        return false;
    char* text = static_cast<char*>(GlobalLock(block));
    if (!text) {
        GlobalFree(block);
        return false;
    }
    writeOpenCommand(text, fullPath);
    GlobalUnlock(block);
    LPARAM packed = PackDDElParam(WM_DDE_EXECUTE, 0, reinterpret_cast<UINT_PTR>(block));
    if (!PostMessageA(handOffPartner, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(window), packed)) {
        GlobalFree(block);
        FreeDDElParam(WM_DDE_EXECUTE, packed);
        return false;
    }
    if (sentBlocks)
        sentBlocks[sentCount++] = block;
    return true;
}

// One command per file argument, made absolute against the directory the
// user started from. True when the partner got them; false when not one
// could be posted to it (its window is gone), so that another launcher or
// the launch itself takes the files.
bool postFiles(HWND window, LauncherState& state) {
    free(sentBlocks);
    sentBlocks = static_cast<HGLOBAL*>(calloc(size_t(state.argc), sizeof *sentBlocks));
    sentCount = 0;
    int posted = 0;
    int failed = 0;
    changeDirectory(state.startingDir);
    for (int i = 1; i < state.argc; ++i) {
        const char* arg = state.argv[i];
        if (!isFileArgument(arg))
            continue;
        char* fullPath = fullPathName(arg);
        if (!fullPath)
            continue;
        if (postCommand(window, fullPath))
            ++posted;
        else
            ++failed;
        SetForegroundWindow(handOffPartner);
        free(fullPath);
    }
    changeDirectory(state.exeDir);
    return posted > 0 || failed == 0;
}

void handOff(HWND window, HWND partner) {
    LauncherState& state = stateOf(window);
    state.handedOff = true;
    handOffPartner = partner;
    if (!postFiles(window, state)) {
        PostMessageA(partner, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0);
        state.handedOff = false;
        handOffPartner = nullptr;
        return;
    }
    // The partner answers the terminate; the timer ends a partner that does not.
    if (PostMessageA(handOffPartner, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0)) {
        closing = true;
        SetTimer(window, closingTimer, closingTimeoutMs, nullptr);
    } else {
        closeAfterSearch = true;
    }
}

// The first running launcher that answers gets the files; later ones are
// sent away.
void acknowledgeInitiate(HWND window, HWND server, LPARAM lParam) {
    ATOM application = LOWORD(lParam);
    ATOM topic = HIWORD(lParam);
    if (stateOf(window).handedOff)
        PostMessageA(server, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0);
    else if (matches(application, searchApplication) && matches(topic, searchTopic))
        handOff(window, server);
    // The answering launcher added these atoms for us.
    GlobalDeleteAtom(application);
    GlobalDeleteAtom(topic);
}

// The command's block comes back with its acknowledgement. A sent
// acknowledgement carries a value of the sender's choosing, and a block not
// ours is no business of ours: neither is freed.
void acknowledgeCommand(HWND from, LPARAM lParam) {
    if (!closing || from != handOffPartner || InSendMessage())
        return;
    UINT_PTR status = 0;
    UINT_PTR block = 0;
    if (!UnpackDDElParam(WM_DDE_ACK, lParam, &status, &block))
        return;
    for (int i = 0; i < sentCount; ++i) {
        if (sentBlocks[i] == reinterpret_cast<HGLOBAL>(block)) {
            GlobalFree(sentBlocks[i]);
            sentBlocks[i] = sentBlocks[--sentCount];
            break;
        }
    }
    FreeDDElParam(WM_DDE_ACK, lParam);
}

// Every top-level window gets the initiate, each at most 3000 ms, hung ones
// skipped; running launchers answer during the broadcast.
void search(HWND window) {
    searchApplication = GlobalAddAtomA(applicationName);
    searchTopic = GlobalAddAtomA(topicName);
    searchInProgress = true;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(window),
                        MAKELPARAM(searchApplication, searchTopic), SMTO_ABORTIFHUNG,
                        searchTimeoutMs, &ignored);
    searchInProgress = false;
    GlobalDeleteAtom(searchApplication);
    GlobalDeleteAtom(searchTopic);
    if (closeAfterSearch)
        DestroyWindow(window);
    else if (!stateOf(window).handedOff)
        signalEvent(stateOf(window).searchDone);
}

// ---------------------------------------------------------------------------
// The service side.

// A free place for a conversation. Conversations whose client window has
// gone are closed first: no terminate can come for them.
Conversation* freeConversation() {
    for (Conversation& conversation : conversations)
        if (conversation.window && !IsWindow(conversation.client))
            DestroyWindow(conversation.window);
    for (Conversation& conversation : conversations)
        if (!conversation.window)
            return &conversation;
    return nullptr;
}

void forgetConversation(HWND window) {
    for (Conversation& conversation : conversations)
        if (conversation.window == window)
            conversation = Conversation{nullptr, nullptr};
}

// Commands are held until main has returned. A launcher that has handed off,
// that will run no VM, or that cannot tell when main returns, would hold
// another launcher's commands for ever: it accepts no conversation.
bool serves(const LauncherState& state) {
    return !state.handedOff && !refusing && state.mainReturned;
}

void acceptInitiate(HWND window, HWND client, LPARAM lParam) {
    LauncherState& state = stateOf(window);
    if (searchInProgress || client == window || !serves(state))
        return;
    ATOM application = GlobalAddAtomA(applicationName);
    ATOM topic = GlobalAddAtomA(topicName);
    Conversation* place = nullptr;
    HWND conversation = nullptr;
    if (matches(LOWORD(lParam), application) && matches(HIWORD(lParam), topic))
        place = freeConversation();
    if (place)
        conversation = CreateWindowExA(0, conversationClass, nullptr, WS_CHILD, 0, 0, 0, 0, window,
                                       nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!conversation) {
        GlobalDeleteAtom(application);
        GlobalDeleteAtom(topic);
        return;
    }
    *place = Conversation{conversation, client};
    SetWindowLongPtrA(conversation, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    // The atoms pass to the client with the acknowledgement. A client that
    // does not take it in time cannot use the conversation; the atoms stay
    // with the answer, which it may still take.
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(conversation),
                             MAKELPARAM(application, topic), SMTO_ABORTIFHUNG, answerTimeoutMs,
                             &ignored))
        DestroyWindow(conversation);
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
    char command[commandLimit];
    bool taken = text && takeCommand(text, GlobalSize(block), command);
    if (text)
        GlobalUnlock(block);
    if (!taken) {
        acknowledge(conversation, client, lParam, commandRefused, block);
        return DefWindowProcA(conversation, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(client),
                              lParam);
    }
    bool ran = runJavaCommand(stateOf(conversation), command);
    acknowledge(conversation, client, lParam, ran ? commandTaken : commandRefused, block);
    return 0;
}

LRESULT CALLBACK conversationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DDE_EXECUTE:
        return executeCommand(window, reinterpret_cast<HWND>(wParam), lParam);
    case WM_DDE_TERMINATE:
        PostMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_TERMINATE,
                     reinterpret_cast<WPARAM>(window), 0);
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        forgetConversation(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// A terminate, a timer or an acknowledgement means something only in the
// hand-off it belongs to: anything else is a stray message, however it came.
LRESULT CALLBACK instanceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case searchMessage:
        search(window);
        break;
    case WM_DDE_ACK:
        if (searchInProgress)
            acknowledgeInitiate(window, reinterpret_cast<HWND>(wParam), lParam);
        else
            acknowledgeCommand(reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    case WM_DDE_INITIATE:
        acceptInitiate(window, reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    case WM_DDE_TERMINATE:
        if (closing && reinterpret_cast<HWND>(wParam) == handOffPartner)
            DestroyWindow(window);
        return 0;
    case WM_TIMER:
        if (closing && wParam == closingTimer)
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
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
    if (window)
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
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
    // carry) fails one GetMessage; the service goes on with the next.
    MSG message = {};
    for (BOOL got; (got = GetMessageA(&message, nullptr, 0, 0)) != 0;) {
        if (got < 0)
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (state.handedOff)
        signalEvent(state.searchDone);
    return DWORD(message.wParam);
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
    noVmEvent = createManualResetEvent();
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

void refuseHandOffs() {
    InterlockedExchange(&refusing, 1);
    if (noVmEvent)
        signalEvent(noVmEvent);
}
