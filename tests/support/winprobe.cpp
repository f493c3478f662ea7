// winprobe: looks at the windows of another process the way a user would, and
// acts on them. The system tests drive the launchers' message boxes, the Java
// home prompt, and the Open dialog with it.
//
//   winprobe box <pid> [timeout=<ms>] [press=<button text>]
//   winprobe dialog <pid> [timeout=<ms>] <action>...
//       read | settext=<text> | type=<text> | key=enter|escape|tab
//       | click=<control id> | waitclosed
//   winprobe opendialog <pid> [timeout=<ms>] <action>...
//       read | file=<path> | open | cancel      (open: the name as it stands)
//   winprobe sleep <ms>
//   winprobe args <argument>...       one "arg=<argument>" fact per argument
//   winprobe desktop                  makes Wine start its desktop process
//
// Output is one "key=value" line per fact; values escape '\' as "\\", line
// feeds as "\n" and carriage returns as "\r". Exit code 0 on success, 2 when
// the window did not appear in time, 3 when an action could not be done.
// Windows are named by their handles in hexadecimal ("window", "owner").
// A read first waits until the program takes messages again. The prompt's
// read gives window, caption, control (id|class|style|enabled|text), style,
// selection, focus (the control focused while the dialog is active), rect
// (left,top,width,height), screen, dpiawareness (unaware, system,
// permonitor) and commoncontrols (the major.minor version of the common
// controls library in the dialog's process, or none); the Open dialog's gives caption, style,
// filename, folder, filter, filteritem, listed (the names in its file list)
// and owner.
#include "win.h"

#include <commctrl.h>
#include <psapi.h>

#include <fcntl.h>
#include <io.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const DWORD defaultTimeoutMs = 15000;
const int messageTextId = 0xFFFF;
const int javaHomeEditId = 1000;
const int browseId = 1001;
const int fileNameComboId = 0x47c; // the Open dialog's file name box
const int fileNameEditId = 0x480;  // its old-style form
const int filterComboId = 0x470;
const int lookInComboId = 0x471; // the Open dialog's current folder
const int shellViewId = 0x461;   // the Open dialog's file list

std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

void fact(const char* key, const std::string& value) {
    printf("%s=%s\n", key, escape(value).c_str());
    fflush(stdout);
}

// A message to a window of another process, at most this long: a program
// that stops taking messages fails the action instead of holding the probe.
const UINT sendTimeoutMs = 5000;

bool sendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                LRESULT* result = nullptr) {
    DWORD_PTR answer = 0;
    bool sent = SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                                    sendTimeoutMs, &answer) != 0;
    if (result)
        *result = sent ? LRESULT(answer) : 0;
    return sent;
}

bool sendWithinW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    DWORD_PTR answer = 0;
    bool sent = SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG,
                                    sendTimeoutMs, &answer) != 0;
    *result = sent ? LRESULT(answer) : 0;
    return sent;
}

// GetWindowText does not ask a window of another process for its text; it
// returns the caption stored with the window, which an edit box never
// updates. The messages reach the window's own procedure.
std::string windowText(HWND window) {
    const UINT flags = SMTO_ABORTIFHUNG;
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, flags, 5000, &length))
        return std::string();
    std::string text(length + 1, '\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]),
                             flags, 5000, &got))
        return std::string();
    text.resize(got);
    return text;
}

std::string className(HWND window) {
    char name[256] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string withoutAmpersands(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '&')
            out += c;
    return out;
}

std::vector<HWND> children(HWND parent) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        found.push_back(child);
    return found;
}

struct WindowSearch {
    DWORD processId;
    bool (*accept)(HWND);
    HWND found;
};

BOOL CALLBACK visitTopLevel(HWND window, LPARAM context) {
    WindowSearch& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.processId && IsWindowVisible(window) && className(window) == "#32770" &&
        search.accept(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

HWND waitForWindow(DWORD processId, bool (*accept)(HWND), DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        WindowSearch search = {processId, accept, nullptr};
        EnumWindows(visitTopLevel, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        if (GetTickCount() - start > timeoutMs)
            return nullptr;
        Sleep(20);
    }
}

bool isJavaHomeDialog(HWND window) {
    return GetDlgItem(window, javaHomeEditId) && GetDlgItem(window, browseId);
}

HWND fileNameBox(HWND window) {
    HWND box = GetDlgItem(window, fileNameComboId);
    return box ? box : GetDlgItem(window, fileNameEditId);
}

bool isOpenDialog(HWND window) {
    return !isJavaHomeDialog(window) && fileNameBox(window);
}

// The prompt's label has the same id as a message box's text.
bool isMessageBox(HWND window) {
    return GetDlgItem(window, messageTextId) && !isJavaHomeDialog(window) && !fileNameBox(window);
}

bool clickButton(HWND button) {
    if (!button || !IsWindowEnabled(button) || !IsWindowVisible(button))
        return false;
    PostMessageA(button, BM_CLICK, 0, 0);
    return true;
}

// Runs a function of the icon probe library inside the process that owns the
// message box, with the icon control as its argument.
DWORD remoteIconKind(DWORD processId, HWND iconControl) {
    char library[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, library, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 0;
    char* slash = strrchr(library, '\\');
    strcpy(slash + 1, "icon_probe.dll");
    HMODULE local = LoadLibraryA(library);
    FARPROC probe = local ? GetProcAddress(local, "iconKindOf") : nullptr;
    if (!probe)
        return 0;
    // The library lands at its own base in the other process; the function
    // keeps its offset from it.
    DWORD offset = DWORD(reinterpret_cast<char*>(probe) - reinterpret_cast<char*>(local));

    HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                     PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
                                 FALSE, processId);
    if (!process)
        return 0;
    auto runRemote = [&](void* start, void* argument) -> DWORD {
        HANDLE thread =
            CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(start),
                               argument, 0, nullptr);
        if (!thread)
            return 0;
        WaitForSingleObject(thread, 10000);
        DWORD result = 0;
        GetExitCodeThread(thread, &result);
        CloseHandle(thread);
        return result;
    };
    void* remotePath = VirtualAllocEx(process, nullptr, MAX_PATH, MEM_COMMIT, PAGE_READWRITE);
    DWORD kind = 0;
    if (remotePath &&
        WriteProcessMemory(process, remotePath, library, strlen(library) + 1, nullptr)) {
        void* loadLibrary = reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA"));
        DWORD remoteBase = runRemote(loadLibrary, remotePath);
        if (remoteBase)
            kind = runRemote(reinterpret_cast<char*>(remoteBase) + offset, iconControl);
    }
    CloseHandle(process);
    return kind;
}

const char* iconName(DWORD kind) {
    static const char* const names[] = {"none", "error", "information", "warning", "question"};
    return kind < 5 ? names[kind] : "other";
}

HWND iconControlOf(HWND box) {
    for (HWND child : children(box))
        if (className(child) == "Static" &&
            (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            return child;
    return nullptr;
}

int commandBox(DWORD processId, DWORD timeoutMs, const std::vector<std::string>& actions) {
    HWND box = waitForWindow(processId, isMessageBox, timeoutMs);
    if (!box)
        return 2;
    fact("caption", windowText(box));
    fact("text", windowText(GetDlgItem(box, messageTextId)));
    HWND icon = iconControlOf(box);
    fact("icon", icon ? iconName(remoteIconKind(processId, icon)) : "none");
    std::string buttons;
    for (HWND child : children(box)) {
        if (className(child) != "Button" || !IsWindowVisible(child))
            continue;
        buttons += (buttons.empty() ? "" : ",") + withoutAmpersands(windowText(child));
    }
    fact("buttons", buttons);
    for (const std::string& action : actions) {
        if (action.rfind("press=", 0) != 0)
            return 3;
        std::string wanted = action.substr(6);
        HWND target = nullptr;
        for (HWND child : children(box))
            if (className(child) == "Button" && withoutAmpersands(windowText(child)) == wanted)
                target = child;
        if (!clickButton(target))
            return 3;
    }
    return 0;
}

std::string handleText(HWND window) {
    char text[16];
    snprintf(text, sizeof text, "%lx",
             static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
    return text;
}

GUITHREADINFO threadInput(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info))
        info.hwndActive = info.hwndFocus = nullptr;
    return info;
}

// Programs that share the desktop take the activation from each other, and a
// thread whose window is not active has no focus at all. A dialog keeps the
// control that had the focus and gives it back when it is activated again,
// so the focus a user meets is the one seen while the dialog is active: it is
// brought to the front, as a click on its caption would, until then.
HWND focusWhileActive(HWND dialog, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    DWORD lastActivation = start - 1000;
    for (;;) {
        GUITHREADINFO info = threadInput(dialog);
        bool inside =
            info.hwndFocus && (info.hwndFocus == dialog || IsChild(dialog, info.hwndFocus));
        if (info.hwndActive == dialog && inside)
            return info.hwndFocus;
        DWORD now = GetTickCount();
        if (now - start > timeoutMs)
            return info.hwndActive == dialog ? info.hwndFocus : nullptr;
        if (info.hwndActive != dialog && now - lastActivation >= 200) {
            SetForegroundWindow(dialog);
            lastActivation = now;
        }
        Sleep(20);
    }
}

// A key pressed and released where the active dialog has its focus; the
// dialog manager of the owning thread turns Enter and Escape into commands.
bool pressKey(HWND dialog, const std::string& name, DWORD timeoutMs) {
    struct NamedKey {
        const char* name;
        WPARAM key;
    };
    static const NamedKey keys[] = {{"enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"tab", VK_TAB}};
    for (const NamedKey& entry : keys) {
        if (name != entry.name)
            continue;
        HWND target = focusWhileActive(dialog, timeoutMs);
        if (!target)
            target = dialog;
        UINT scanCode = MapVirtualKeyA(UINT(entry.key), MAPVK_VK_TO_VSC);
        PostMessageA(target, WM_KEYDOWN, entry.key, LPARAM(1 | scanCode << 16));
        PostMessageA(target, WM_KEYUP, entry.key, LPARAM(1 | scanCode << 16 | 3u << 30));
        return true;
    }
    return false;
}

// Wine hands the ANSI form of CB_GETLBTEXT the item of a combo box of
// another process in UTF-16; the wide form is asked and converted here.
std::string comboItem(HWND combo, LRESULT index) {
    wchar_t item[256] = L"";
    LRESULT length = 0;
    if (sendWithinW(combo, CB_GETLBTEXTLEN, index, 0, &length) &&
        length < LRESULT(sizeof item / sizeof item[0]))
        sendWithinW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item), &length);
    char text[512] = "";
    WideCharToMultiByte(CP_ACP, 0, item, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

// How the window's thread scales for the monitor's DPI, as the process's
// manifest declared it. The functions exist from Windows 10 1607 on.
std::string dpiAwareness(HWND window) {
    typedef DPI_AWARENESS_CONTEXT(WINAPI * ContextOfWindow)(HWND);
    typedef DPI_AWARENESS(WINAPI * AwarenessOfContext)(DPI_AWARENESS_CONTEXT);
    HMODULE user = GetModuleHandleA("user32.dll");
    auto contextOf = reinterpret_cast<ContextOfWindow>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetWindowDpiAwarenessContext")));
    auto awarenessOf = reinterpret_cast<AwarenessOfContext>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetAwarenessFromDpiAwarenessContext")));
    if (!contextOf || !awarenessOf)
        return "unknown";
    switch (awarenessOf(contextOf(window))) {
    case DPI_AWARENESS_UNAWARE:
        return "unaware";
    case DPI_AWARENESS_SYSTEM_AWARE:
        return "system";
    case DPI_AWARENESS_PER_MONITOR_AWARE:
        return "permonitor";
    default:
        return "unknown";
    }
}

std::string fileVersion(const char* path) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    std::vector<char> info(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoA(path, 0, size, info.data()) ||
        !VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
        length < sizeof *fixed)
        return "unknown";
    return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(fixed->dwFileVersionMS));
}

// The major.minor of a version text such as "6.0.2600.2982".
std::string majorMinor(const std::string& version) {
    size_t second = version.find('.', version.find('.') + 1);
    return version.substr(0, second);
}

// The version of a comctl32.dll: a side-by-side one is named by the
// directory of its assembly, <arch>_microsoft.windows.common-controls_
// <key>_<version>_..., since Wine's carries the version resource of the
// system's own.
std::string commonControlsVersionOf(const char* path) {
    std::string lower = path;
    for (char& c : lower)
        c = char(tolower(static_cast<unsigned char>(c)));
    const std::string assembly = "microsoft.windows.common-controls_";
    size_t at = lower.find(assembly);
    size_t key = at == std::string::npos ? at : lower.find('_', at + assembly.size());
    if (key == std::string::npos)
        return fileVersion(path);
    return majorMinor(lower.substr(key + 1, lower.find('_', key + 1) - key - 1));
}

// The version of comctl32.dll loaded in the window's process: a manifest
// that asks for common controls 6 makes the dialog's controls load it.
std::string commonControlsVersion(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process)
        return "unknown";
    HMODULE modules[512];
    DWORD bytes = 0;
    std::string version = "none";
    if (EnumProcessModules(process, modules, sizeof modules, &bytes)) {
        for (DWORD i = 0; i < bytes / sizeof modules[0] && i < 512; ++i) {
            char path[MAX_PATH] = "";
            if (!GetModuleFileNameExA(process, modules[i], path, MAX_PATH))
                continue;
            const char* name = strrchr(path, '\\');
            if (_stricmp(name ? name + 1 : path, "comctl32.dll") == 0)
                version = commonControlsVersionOf(path);
        }
    } else {
        version = "unknown";
    }
    CloseHandle(process);
    return version;
}

void readControls(HWND dialog) {
    fact("caption", windowText(dialog));
    for (HWND child : children(dialog)) {
        char line[64];
        snprintf(line, sizeof line, "%d|%s|%08lx|%d|", GetDlgCtrlID(child),
                 className(child).c_str(),
                 static_cast<unsigned long>(GetWindowLongA(child, GWL_STYLE)),
                 IsWindowEnabled(child) ? 1 : 0);
        fact("control", line + windowText(child));
    }
}

void readJavaHomeDialog(HWND dialog, DWORD timeoutMs) {
    fact("window", handleText(dialog));
    readControls(dialog);
    fact("style", std::to_string(static_cast<unsigned long>(GetWindowLongA(dialog, GWL_STYLE))));
    DWORD selection = DWORD(SendDlgItemMessageA(dialog, javaHomeEditId, EM_GETSEL, 0, 0));
    fact("selection", std::to_string(LOWORD(selection)) + "," + std::to_string(HIWORD(selection)));
    HWND focus = focusWhileActive(dialog, timeoutMs);
    fact("focus", focus ? std::to_string(GetDlgCtrlID(focus)) : "none");
    RECT rect;
    GetWindowRect(dialog, &rect);
    fact("rect", std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                     std::to_string(rect.right - rect.left) + "," +
                     std::to_string(rect.bottom - rect.top));
    fact("screen", std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "," +
                       std::to_string(GetSystemMetrics(SM_CYSCREEN)));
    fact("dpiawareness", dpiAwareness(dialog));
    fact("commoncontrols", commonControlsVersion(dialog));
}

// A dialog is hidden first and destroyed when its modal loop has ended; only
// then has the code that showed it gone on.
bool waitClosed(HWND window, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (IsWindow(window)) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(20);
    }
    return true;
}

// Returns when the thread of the window takes messages again, that is when it
// has finished what it was doing and waits for the user.
void waitUntilIdle(HWND window, DWORD timeoutMs) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &ignored);
}

int commandDialog(DWORD processId, DWORD timeoutMs, const std::vector<std::string>& actions) {
    HWND dialog = waitForWindow(processId, isJavaHomeDialog, timeoutMs);
    if (!dialog)
        return 2;
    HWND edit = GetDlgItem(dialog, javaHomeEditId);
    for (const std::string& action : actions) {
        if (action == "read") {
            waitUntilIdle(dialog, timeoutMs);
            readJavaHomeDialog(dialog, timeoutMs);
        } else if (action.rfind("settext=", 0) == 0) {
            if (!sendWithin(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(action.c_str() + 8)))
                return 3;
        } else if (action.rfind("type=", 0) == 0) {
            for (char c : action.substr(5))
                if (!sendWithin(edit, WM_CHAR, static_cast<unsigned char>(c), 0))
                    return 3;
        } else if (action.rfind("key=", 0) == 0) {
            if (!pressKey(dialog, action.substr(4), timeoutMs))
                return 3;
        } else if (action.rfind("click=", 0) == 0) {
            if (!clickButton(GetDlgItem(dialog, atoi(action.c_str() + 6))))
                return 3;
        } else if (action == "waitclosed") {
            if (!waitClosed(dialog, timeoutMs))
                return 3;
        } else {
            return 3;
        }
    }
    return 0;
}

// The names in the Open dialog's file list. A list view writes an item's text
// only into memory of its own process: the item record and the text buffer
// are placed there.
std::vector<std::string> listedNames(HWND dialog) {
    std::vector<std::string> names;
    HWND view = GetDlgItem(dialog, shellViewId);
    HWND list = view ? FindWindowExA(view, nullptr, WC_LISTVIEWA, nullptr) : nullptr;
    DWORD processId = 0;
    if (!list || !GetWindowThreadProcessId(list, &processId))
        return names;
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process)
        return names;
    char text[MAX_PATH];
    LVITEMA item = {};
    char* remote = static_cast<char*>(
        VirtualAllocEx(process, nullptr, sizeof item + sizeof text, MEM_COMMIT, PAGE_READWRITE));
    LRESULT count = 0;
    if (remote)
        sendWithin(list, LVM_GETITEMCOUNT, 0, 0, &count);
    for (int i = 0; i < count; ++i) {
        item.pszText = remote + sizeof item;
        item.cchTextMax = sizeof text;
        if (!WriteProcessMemory(process, remote, &item, sizeof item, nullptr))
            break;
        if (!sendWithin(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(remote)) ||
            !ReadProcessMemory(process, remote + sizeof item, text, sizeof text, nullptr))
            break;
        text[sizeof text - 1] = '\0';
        names.push_back(text);
    }
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return names;
}

int commandOpenDialog(DWORD processId, DWORD timeoutMs, const std::vector<std::string>& actions) {
    HWND dialog = waitForWindow(processId, isOpenDialog, timeoutMs);
    if (!dialog)
        return 2;
    for (const std::string& action : actions) {
        if (action == "read") {
            waitUntilIdle(dialog, timeoutMs);
            fact("caption", windowText(dialog));
            fact("style",
                 std::to_string(static_cast<unsigned long>(GetWindowLongA(dialog, GWL_STYLE))));
            fact("filename", windowText(fileNameBox(dialog)));
            HWND folder = GetDlgItem(dialog, lookInComboId);
            fact("folder", folder ? windowText(folder) : "");
            HWND filter = GetDlgItem(dialog, filterComboId);
            fact("filter", filter ? windowText(filter) : "");
            if (filter) {
                LRESULT count = 0;
                sendWithin(filter, CB_GETCOUNT, 0, 0, &count);
                for (LRESULT i = 0; i < count; ++i)
                    fact("filteritem", comboItem(filter, i));
            }
            for (const std::string& name : listedNames(dialog))
                fact("listed", name);
            HWND owner = GetWindow(dialog, GW_OWNER);
            fact("owner", owner ? handleText(owner) : "none");
        } else if (action.rfind("file=", 0) == 0) {
            if (!sendWithin(fileNameBox(dialog), WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>(action.c_str() + 5)) ||
                !clickButton(GetDlgItem(dialog, IDOK)) || !waitClosed(dialog, timeoutMs))
                return 3;
        } else if (action == "open") {
            if (!clickButton(GetDlgItem(dialog, IDOK)) || !waitClosed(dialog, timeoutMs))
                return 3;
        } else if (action == "cancel") {
            if (!clickButton(GetDlgItem(dialog, IDCANCEL)) || !waitClosed(dialog, timeoutMs))
                return 3;
        } else {
            return 3;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc >= 3 && strcmp(argv[1], "sleep") == 0) {
        Sleep(strtoul(argv[2], nullptr, 10));
        return 0;
    }
    if (argc >= 2 && strcmp(argv[1], "desktop") == 0)
        return GetDesktopWindow() ? 0 : 1;
    if (argc >= 2 && strcmp(argv[1], "args") == 0) {
        for (int i = 2; i < argc; ++i)
            fact("arg", argv[i]);
        return 0;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: winprobe box|dialog|opendialog <pid> ... | sleep <ms>\n");
        return 1;
    }
    DWORD processId = strtoul(argv[2], nullptr, 10);
    DWORD timeoutMs = defaultTimeoutMs;
    std::vector<std::string> actions;
    for (int i = 3; i < argc; ++i) {
        if (strncmp(argv[i], "timeout=", 8) == 0)
            timeoutMs = strtoul(argv[i] + 8, nullptr, 10);
        else
            actions.push_back(argv[i]);
    }
    std::string command = argv[1];
    if (command == "box")
        return commandBox(processId, timeoutMs, actions);
    if (command == "dialog")
        return commandDialog(processId, timeoutMs, actions);
    if (command == "opendialog")
        return commandOpenDialog(processId, timeoutMs, actions);
    fprintf(stderr, "winprobe: unknown command %s\n", argv[1]);
    return 1;
}
