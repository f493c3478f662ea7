// ddepeer: the other end of the launchers' DDE conversations, as the test
// bench needs it: a server that answers like a running IDE launcher but
// misbehaves on request, a client that sends one raw command block, and
// hostile partners that send what no launcher sends.
//
//   ddepeer server <record file> [ignore-terminate] [die-after=<n>] [busy-ms=<ms>]
//                  [dead-conversation] [forge-acks] [refuse] [send-terminate]
//                  [ack-in-broadcast]
//       Answers initiates for "taviW"/"System" until killed. Appends one line
//       per event to the record: "ready", "initiate", "execute <command>",
//       "terminate". ignore-terminate: never answers a terminate.
//       die-after=<n>: ends the process (exit code 9) when the n-th command
//       arrives, before acknowledging it. busy-ms: takes that long to answer
//       an initiate. dead-conversation: answers with a conversation window
//       that it destroyed just before. forge-acks: before it acknowledges a
//       command, sends the client acknowledgements of blocks it chose (as
//       stray forged-ack does). refuse: acknowledges every command with
//       status 0 (as a service that cannot take it). send-terminate: once
//       it has answered the initiate, sends (not posts) the client a
//       terminate, inside the client's broadcast. ack-in-broadcast: so
//       too an acknowledgement of a block it chose; a command that then has
//       the client's terminate waiting behind it is refused.
//   ddepeer client <hex bytes of the block> [timeout=<ms>] [size=<bytes>]
//       Initiates a conversation with any launcher, sends one WM_DDE_EXECUTE
//       whose block holds those bytes (a terminator only if given; the rest
//       of the block, as large as the system made it or as size asks, is
//       'x'), prints "size=<block size>" and "ack=<status in hex>" when the
//       acknowledgement comes, or "ack=none"; exit code 0 when a launcher
//       answered, 2 otherwise.
//   ddepeer stray terminate|timer|forged-ack|close|quit|destroy|sysclose
//       Sends every instance window ("taviW" windows) messages that belong to
//       no conversation of theirs: a terminate from window 0, timers of
//       several identifiers, or acknowledgements whose blocks it chose
//       (small values, and addresses in the process heap, sent and posted);
//       or posts what would end a window: WM_CLOSE, WM_QUIT (to the window
//       and to its thread), WM_DESTROY, WM_SYSCOMMAND with SC_CLOSE.
//       Prints "windows=<n>"; exit code 0 when there was one, 2 otherwise.
//   ddepeer flood <count> [hold-ms=<ms>] [record=<file>] [ack-ms=<ms>]
//                 [threads=<n>] [client=desktop] [go=<file>]
//       Broadcasts that many initiates from one window and never ends a
//       conversation; prints "answers=<n>" (the conversations it was given),
//       then keeps its window for hold-ms (default 0) and exits. With a
//       record, writes "flooding" there after its first broadcast; ack-ms:
//       takes that long over each answer it is given (recording "hung");
//       threads: that many threads broadcast at once, each from its window.
//       With client=desktop the initiates name the desktop window as the
//       client, which takes the answers and outlives this process. After the
//       hold it prints "terminated=<n>": the conversations the server ended;
//       the hold ends early once it ended all it gave. go=<file>: the
//       initiates start once that file exists (at most 30 s), so that
//       several floods run at one time.
//   ddepeer closer <record file>
//       A top-level window that answers every initiate by sending WM_CLOSE
//       to the initiating window; records "ready", then "closed" for each.
//   ddepeer hang <record file> [ms]
//       Broadcasts one initiate and, in the first acknowledgement, records
//       "hung" and does not return for ms (default 120000).
#include "win.h"

#include <dde.h>
#include <winternl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const instanceClass = "taviW";

std::string recordPath;
bool ignoreTerminate = false;
int dieAfter = 0;
DWORD busyMs = 0;
bool deadConversation = false;
bool forgeAcks = false;
bool refuse = false;
bool sendTerminate = false;
bool ackInBroadcast = false;
int commandsSeen = 0;

void record(const std::string& line) {
    HANDLE file =
        CreateFileA(recordPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

// The value of a "name=<number>" option, or fallback.
unsigned long option(int argc, char** argv, int from, const char* name, unsigned long fallback) {
    size_t length = strlen(name);
    for (int i = from; i < argc; ++i)
        if (strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return strtoul(argv[i] + length + 1, nullptr, 0);
    return fallback;
}

void registerClass(const char* name, WNDPROC procedure) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = name;
    RegisterClassExA(&windowClass);
}

HWND createWindow(const char* className, const char* title) {
    return CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// Runs the window's messages for that long.
void pumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < ms) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        else
            Sleep(5);
    }
}

// Every top-level window gets the initiate, each at most 3000 ms.
// Says it is ready, then serves its windows until the process is ended.
int serveUntilQuit() {
    record("ready");
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}

void broadcastInitiate(HWND window) {
    ATOM application = GlobalAddAtomA(instanceClass);
    ATOM topic = GlobalAddAtomA("System");
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(window),
                        MAKELPARAM(application, topic), SMTO_ABORTIFHUNG, 3000, &ignored);
    GlobalDeleteAtom(application);
    GlobalDeleteAtom(topic);
}

void forgeAcknowledgements(HWND target, HWND from);

// ---------------------------------------------------------------------------
// server

LRESULT CALLBACK conversationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DDE_EXECUTE) {
        UINT_PTR unused = 0, handle = 0;
        UnpackDDElParam(WM_DDE_EXECUTE, lParam, &unused, &handle);
        HGLOBAL block = reinterpret_cast<HGLOBAL>(handle);
        const char* text = static_cast<const char*>(GlobalLock(block));
        record("execute " + std::string(text ? text : ""));
        GlobalUnlock(block);
        if (++commandsSeen == dieAfter)
            ExitProcess(9);
        if (forgeAcks)
            forgeAcknowledgements(reinterpret_cast<HWND>(wParam), window);
        // A client that sent this partner away for its acknowledgement inside
        // the broadcast has a terminate waiting behind the command: refused.
        MSG waiting;
        bool sentAway = ackInBroadcast && PeekMessageA(&waiting, window, WM_DDE_TERMINATE,
                                                       WM_DDE_TERMINATE, PM_NOREMOVE);
        if (sentAway)
            record("sent away");
        LPARAM ack = ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK,
                                    refuse || sentAway ? 0x0000 : 0x8000, handle);
        PostMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_ACK, reinterpret_cast<WPARAM>(window),
                     ack);
        return 0;
    }
    if (message == WM_DDE_TERMINATE) {
        record("terminate");
        if (!ignoreTerminate) {
            PostMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_TERMINATE,
                         reinterpret_cast<WPARAM>(window), 0);
            DestroyWindow(window);
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK serverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DDE_INITIATE)
        return DefWindowProcA(window, message, wParam, lParam);
    HWND client = reinterpret_cast<HWND>(wParam);
    if (client == window)
        return 0;
    ATOM application = GlobalAddAtomA(instanceClass);
    ATOM topic = GlobalAddAtomA("System");
    if ((LOWORD(lParam) && LOWORD(lParam) != application) ||
        (HIWORD(lParam) && HIWORD(lParam) != topic)) {
        GlobalDeleteAtom(application);
        GlobalDeleteAtom(topic);
        return 0;
    }
    record("initiate");
    if (busyMs)
        Sleep(busyMs);
    HWND conversation = CreateWindowExA(0, "DdePeerConversation", nullptr, WS_CHILD, 0, 0, 0, 0,
                                        window, nullptr, GetModuleHandleA(nullptr), nullptr);
    // The client can then neither send it a command nor end the conversation.
    if (deadConversation)
        DestroyWindow(conversation);
    // As a launcher answers: a client that never returns is given up.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(conversation),
                        MAKELPARAM(application, topic), SMTO_ABORTIFHUNG, 3000, &ignored);
    if (ackInBroadcast) {
        record("sent acknowledgement");
        SendMessageTimeoutA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(conversation),
                            PackDDElParam(WM_DDE_ACK, 0x8000, 4), SMTO_NORMAL, 3000, &ignored);
    }
    if (sendTerminate) {
        record("sent terminate");
        SendMessageTimeoutA(client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(conversation), 0,
                            SMTO_NORMAL, 3000, &ignored);
    }
    return 0;
}

int runServer() {
    registerClass("DdePeerServer", serverProc);
    registerClass("DdePeerConversation", conversationProc);
    HWND window = createWindow("DdePeerServer", "ddepeer");
    if (!window)
        return 1;
    return serveUntilQuit();
}

// ---------------------------------------------------------------------------
// client

// The launcher's conversation window answers the broadcast initiate; the
// command goes there.
HWND serverConversation = nullptr;
bool acknowledged = false;
WORD ackStatus = 0;
bool initiating = false;

LRESULT CALLBACK clientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DDE_ACK && initiating) {
        if (!serverConversation)
            serverConversation = reinterpret_cast<HWND>(wParam);
        else
            PostMessageA(reinterpret_cast<HWND>(wParam), WM_DDE_TERMINATE,
                         reinterpret_cast<WPARAM>(window), 0);
        GlobalDeleteAtom(LOWORD(lParam));
        GlobalDeleteAtom(HIWORD(lParam));
        return 0;
    }
    if (message == WM_DDE_ACK) {
        UINT_PTR status = 0, block = 0;
        UnpackDDElParam(WM_DDE_ACK, lParam, &status, &block);
        FreeDDElParam(WM_DDE_ACK, lParam);
        GlobalFree(reinterpret_cast<HGLOBAL>(block));
        ackStatus = WORD(status);
        acknowledged = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<char> fromHex(const char* hex) {
    std::vector<char> bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        char pair[3] = {hex[i], hex[i + 1], 0};
        bytes.push_back(char(strtoul(pair, nullptr, 16)));
    }
    return bytes;
}

int runClient(const std::vector<char>& bytes, DWORD timeoutMs, size_t size) {
    registerClass("DdePeerClient", clientProc);
    HWND window = createWindow("DdePeerClient", "ddepeer client");
    initiating = true;
    broadcastInitiate(window);
    initiating = false;
    if (!serverConversation) {
        printf("ack=none\n");
        return 2;
    }
    // The block is exactly as large as asked or as the bytes, or as the
    // system rounds it.
    size = size > bytes.size() ? size : bytes.size();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    char* text = static_cast<char*>(GlobalLock(block));
    memset(text, 'x', GlobalSize(block));
    memcpy(text, bytes.data(), bytes.size());
    printf("size=%lu\n", static_cast<unsigned long>(GlobalSize(block)));
    fflush(stdout);
    GlobalUnlock(block);
    LPARAM packed = PackDDElParam(WM_DDE_EXECUTE, 0, reinterpret_cast<UINT_PTR>(block));
    if (!PostMessageA(serverConversation, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(window), packed))
        printf("post=failed %lu\n", GetLastError());
    DWORD start = GetTickCount();
    MSG message;
    while (!acknowledged && GetTickCount() - start < timeoutMs) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        else
            Sleep(5);
    }
    PostMessageA(serverConversation, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0);
    if (acknowledged)
        printf("ack=%04x\n", ackStatus);
    else
        printf("ack=none\n");
    return 0;
}

// ---------------------------------------------------------------------------
// stray

BOOL CALLBACK collectInstanceWindow(HWND window, LPARAM context) {
    char name[32] = "";
    GetClassNameA(window, name, sizeof name);
    if (strcmp(name, instanceClass) == 0)
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

std::vector<HWND> instanceWindows() {
    std::vector<HWND> windows;
    EnumWindows(collectInstanceWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The process heap of the window's process, read from its PEB; the own
// one when that cannot be read.
BYTE* processHeapOf(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    BYTE* heap = reinterpret_cast<BYTE*>(GetProcessHeap());
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process)
        return heap;
    PROCESS_BASIC_INFORMATION basic = {};
    ULONG length = 0;
    void* remoteHeap = nullptr;
    SIZE_T got = 0;
    // ProcessHeap follows three pointers and a 4-byte field in the PEB.
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic,
                                  &length) == 0 &&
        ReadProcessMemory(process, reinterpret_cast<BYTE*>(basic.PebBaseAddress) + 0x18,
                          &remoteHeap, sizeof remoteHeap, &got) &&
        got == sizeof remoteHeap)
        heap = static_cast<BYTE*>(remoteHeap);
    CloseHandle(process);
    return heap;
}

// Acknowledgements of commands that were never sent. Posted, the system
// carries a 16-bit block value; sent, the value arrives as it is: every
// address in the first part of the receiver's process heap, so that some
// name blocks of its own.
void forgeAcknowledgements(HWND target, HWND from) {
    const UINT_PTR small[] = {1, 4, 0x1234, 0xFFFC};
    for (UINT_PTR value : small)
        PostMessageA(target, WM_DDE_ACK, reinterpret_cast<WPARAM>(from),
                     PackDDElParam(WM_DDE_ACK, 0x8000, value));
    BYTE* heap = processHeapOf(target);
    printf("heap=%p own=%p\n", static_cast<void*>(heap), static_cast<void*>(GetProcessHeap()));
    for (size_t offset = 0; offset < 0x40000; offset += 8) {
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutA(target, WM_DDE_ACK, reinterpret_cast<WPARAM>(from),
                                 reinterpret_cast<LPARAM>(heap + offset), SMTO_ABORTIFHUNG, 3000,
                                 &ignored) &&
            !IsWindow(target))
            break;
    }
}

int runStray(const char* kind) {
    registerClass("DdePeerStray", DefWindowProcA);
    HWND window = createWindow("DdePeerStray", "ddepeer stray");
    std::vector<HWND> targets = instanceWindows();
    for (HWND target : targets) {
        if (strcmp(kind, "terminate") == 0) {
            PostMessageA(target, WM_DDE_TERMINATE, 0, 0);
        } else if (strcmp(kind, "timer") == 0) {
            // The identifier of a launcher's own timer, others, and one that
            // names a timer procedure.
            for (WPARAM id : {0, 1, 0x7FFF})
                PostMessageA(target, WM_TIMER, id, 0);
            PostMessageA(target, WM_TIMER, 0, 0x41414141);
        } else if (strcmp(kind, "forged-ack") == 0) {
            forgeAcknowledgements(target, window);
        } else if (strcmp(kind, "close") == 0) {
            PostMessageA(target, WM_CLOSE, 0, 0);
        } else if (strcmp(kind, "quit") == 0) {
            PostMessageA(target, WM_QUIT, 0, 0);
            PostThreadMessageA(GetWindowThreadProcessId(target, nullptr), WM_QUIT, 0, 0);
        } else if (strcmp(kind, "destroy") == 0) {
            PostMessageA(target, WM_DESTROY, 0, 0);
        } else if (strcmp(kind, "sysclose") == 0) {
            PostMessageA(target, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
    printf("windows=%zu\n", targets.size());
    return targets.empty() ? 2 : 0;
}

// ---------------------------------------------------------------------------
// flood and hang

volatile LONG answers = 0;
volatile LONG terminated = 0;
DWORD hangMs = 0;
int floodCount = 0;
bool floodAsDesktop = false;

LRESULT CALLBACK floodProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DDE_TERMINATE) {
        InterlockedIncrement(&terminated);
        return 0;
    }
    if (message != WM_DDE_ACK)
        return DefWindowProcA(window, message, wParam, lParam);
    InterlockedIncrement(&answers);
    GlobalDeleteAtom(LOWORD(lParam));
    GlobalDeleteAtom(HIWORD(lParam));
    if (hangMs) {
        record("hung");
        Sleep(hangMs);
    }
    return 0;
}

void floodFrom(HWND window) {
    HWND client = floodAsDesktop ? GetDesktopWindow() : window;
    for (int i = 0; i < floodCount; ++i) {
        broadcastInitiate(client);
        if (i == 0 && !recordPath.empty())
            record("flooding");
    }
}

DWORD WINAPI floodThread(void*) {
    floodFrom(createWindow("DdePeerFlood", "ddepeer flood"));
    return 0;
}

// Each thread broadcasts from a window of its own: a launcher then always
// has another initiate waiting while it answers one.
int runFlood(int count, DWORD holdMs, int threads, bool asDesktop, const char* goFile) {
    registerClass("DdePeerFlood", floodProc);
    floodCount = count;
    floodAsDesktop = asDesktop;
    // The window is there while the flood waits for its go.
    HWND window = createWindow("DdePeerFlood", "ddepeer flood");
    for (DWORD start = GetTickCount(); goFile &&
                                       GetFileAttributesA(goFile) == INVALID_FILE_ATTRIBUTES &&
                                       GetTickCount() - start < 30000;)
        pumpFor(10);
    std::vector<HANDLE> others;
    for (int i = 1; i < threads; ++i)
        if (HANDLE thread = CreateThread(nullptr, 0, floodThread, nullptr, 0, nullptr))
            others.push_back(thread);
    floodFrom(window);
    for (HANDLE thread : others) {
        WaitForSingleObject(thread, 120000);
        CloseHandle(thread);
    }
    printf("answers=%ld\n", answers);
    fflush(stdout);
    DWORD start = GetTickCount();
    while (GetTickCount() - start < holdMs && (answers == 0 || terminated < answers))
        pumpFor(50);
    printf("terminated=%ld\n", terminated);
    return 0;
}

int runHang(DWORD ms) {
    hangMs = ms;
    registerClass("DdePeerFlood", floodProc);
    HWND window = createWindow("DdePeerFlood", "ddepeer hang");
    record("ready");
    broadcastInitiate(window);
    printf("answers=%ld\n", answers);
    return 0;
}

// ---------------------------------------------------------------------------
// closer

LRESULT CALLBACK closerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_DDE_INITIATE || reinterpret_cast<HWND>(wParam) == window)
        return DefWindowProcA(window, message, wParam, lParam);
    record("closed");
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(reinterpret_cast<HWND>(wParam), WM_CLOSE, 0, 0, SMTO_NORMAL, 3000,
                        &ignored);
    return 0;
}

int runCloser() {
    registerClass("DdePeerCloser", closerProc);
    if (!createWindow("DdePeerCloser", "ddepeer closer"))
        return 1;
    return serveUntilQuit();
}

// The text of a "name=<text>" option, or "".
std::string textOption(int argc, char** argv, int from, const char* name) {
    size_t length = strlen(name);
    for (int i = from; i < argc; ++i)
        if (strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return argv[i] + length + 1;
    return "";
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "server") == 0) {
        recordPath = argv[2];
        for (int i = 3; i < argc; ++i) {
            if (strcmp(argv[i], "ignore-terminate") == 0)
                ignoreTerminate = true;
            else if (strcmp(argv[i], "dead-conversation") == 0)
                deadConversation = true;
            else if (strcmp(argv[i], "forge-acks") == 0)
                forgeAcks = true;
            else if (strcmp(argv[i], "refuse") == 0)
                refuse = true;
            else if (strcmp(argv[i], "send-terminate") == 0)
                sendTerminate = true;
            else if (strcmp(argv[i], "ack-in-broadcast") == 0)
                ackInBroadcast = true;
        }
        dieAfter = int(option(argc, argv, 3, "die-after", 0));
        busyMs = option(argc, argv, 3, "busy-ms", 0);
        return runServer();
    }
    if (argc >= 3 && strcmp(argv[1], "client") == 0)
        return runClient(fromHex(argv[2]), option(argc, argv, 3, "timeout", 20000),
                         option(argc, argv, 3, "size", 0));
    if (argc >= 3 && strcmp(argv[1], "stray") == 0)
        return runStray(argv[2]);
    if (argc >= 3 && strcmp(argv[1], "flood") == 0) {
        recordPath = textOption(argc, argv, 3, "record");
        hangMs = option(argc, argv, 3, "ack-ms", 0);
        bool asDesktop = false;
        const char* goFile = nullptr;
        for (int i = 3; i < argc; ++i) {
            asDesktop = asDesktop || strcmp(argv[i], "client=desktop") == 0;
            if (strncmp(argv[i], "go=", 3) == 0)
                goFile = argv[i] + 3;
        }
        return runFlood(atoi(argv[2]), option(argc, argv, 3, "hold-ms", 0),
                        int(option(argc, argv, 3, "threads", 1)), asDesktop, goFile);
    }
    if (argc >= 3 && strcmp(argv[1], "closer") == 0) {
        recordPath = argv[2];
        return runCloser();
    }
    if (argc >= 3 && strcmp(argv[1], "hang") == 0) {
        recordPath = argv[2];
        return runHang(argc >= 4 ? strtoul(argv[3], nullptr, 10) : 120000);
    }
    fprintf(stderr, "usage: ddepeer server <record> [options] | client <hex bytes> [options] | "
                    "stray <kind> | flood <count> [options] | hang <record> [ms] | "
                    "closer <record>\n");
    return 1;
}
