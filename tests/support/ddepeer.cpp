// ddepeer: the other end of the launchers' DDE conversations, as the test
// bench needs it: a server that answers like a running IDE launcher but
// misbehaves on request, and a client that sends one raw command block.
//
//   ddepeer server <record file> [ignore-terminate] [die-after=<n>] [busy-ms=<ms>]
//       Answers initiates for "taviW"/"System" until killed. Appends one line
//       per event to the record: "ready", "initiate", "execute <command>",
//       "terminate". ignore-terminate: never answers a terminate.
//       die-after=<n>: ends the process (exit code 9) when the n-th command
//       arrives, before acknowledging it. busy-ms: takes that long to answer
//       an initiate.
//   ddepeer client <hex bytes of the block> [timeout=<ms>]
//       Initiates a conversation with any launcher, sends one WM_DDE_EXECUTE
//       whose block holds those bytes (a terminator only if given; the rest
//       of the block, as large as the system made it, is 'x'), prints
//       "size=<block size>" and "ack=<status in hex>" when the
//       acknowledgement comes, or "ack=none"; exit code 0 when a launcher
//       answered, 2 otherwise.
#include "win.h"

#include <dde.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string recordPath;
bool ignoreTerminate = false;
int dieAfter = 0;
DWORD busyMs = 0;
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
        LPARAM ack = ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK, 0x8000, handle);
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
    ATOM application = GlobalAddAtomA("taviW");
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
    // As a launcher answers: a client that never returns is given up.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(conversation),
                        MAKELPARAM(application, topic), SMTO_ABORTIFHUNG, 3000, &ignored);
    return 0;
}

void registerClass(const char* name, WNDPROC procedure) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = name;
    RegisterClassExA(&windowClass);
}

int runServer() {
    registerClass("DdePeerServer", serverProc);
    registerClass("DdePeerConversation", conversationProc);
    HWND window = CreateWindowExA(0, "DdePeerServer", "ddepeer", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window)
        return 1;
    record("ready");
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}

// The client side: the launcher's conversation window answers the
// broadcast initiate; the command goes there.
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

int runClient(const std::vector<char>& bytes, DWORD timeoutMs) {
    registerClass("DdePeerClient", clientProc);
    HWND window = CreateWindowExA(0, "DdePeerClient", "ddepeer client", WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ATOM application = GlobalAddAtomA("taviW");
    ATOM topic = GlobalAddAtomA("System");
    initiating = true;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(window),
                        MAKELPARAM(application, topic), SMTO_ABORTIFHUNG, 3000, &ignored);
    initiating = false;
    GlobalDeleteAtom(application);
    GlobalDeleteAtom(topic);
    if (!serverConversation) {
        printf("ack=none\n");
        return 2;
    }
    // The block is exactly as large as the bytes, or as the system rounds it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
    char* text = static_cast<char*>(GlobalLock(block));
    memset(text, 'x', GlobalSize(block));
    memcpy(text, bytes.data(), bytes.size());
    printf("size=%lu\n", static_cast<unsigned long>(GlobalSize(block)));
    GlobalUnlock(block);
    PostMessageA(serverConversation, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(window),
                 PackDDElParam(WM_DDE_EXECUTE, 0, reinterpret_cast<UINT_PTR>(block)));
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

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "server") == 0) {
        recordPath = argv[2];
        for (int i = 3; i < argc; ++i) {
            if (strcmp(argv[i], "ignore-terminate") == 0)
                ignoreTerminate = true;
            else if (strncmp(argv[i], "die-after=", 10) == 0)
                dieAfter = atoi(argv[i] + 10);
            else if (strncmp(argv[i], "busy-ms=", 8) == 0)
                busyMs = strtoul(argv[i] + 8, nullptr, 10);
        }
        return runServer();
    }
    if (argc >= 3 && strcmp(argv[1], "client") == 0) {
        DWORD timeoutMs = 20000;
        for (int i = 3; i < argc; ++i)
            if (strncmp(argv[i], "timeout=", 8) == 0)
                timeoutMs = strtoul(argv[i] + 8, nullptr, 10);
        return runClient(fromHex(argv[2]), timeoutMs);
    }
    fprintf(stderr, "usage: ddepeer server <record> [options] | client <hex bytes>\n");
    return 1;
}
