// The floor of a launch: only what every launch of a launcher must do. It
// asks WinINet for the proxy, lists the installation's library folders (one
// search a folder, as AddJavaLibPath makes; nothing kept), loads the VM, runs
// the main class with no arguments and destroys the VM.
//
//   bare_launch <jvm.dll's full path> <main class, slash form> [library folder...]
//
// Built with the kernel and the C run time alone, with user32 as well, with a
// thread that owns a hidden top-level window as the IDE launchers' instance
// service does (BARE_WINDOW_THREAD), and for launch_bench --detail with all
// of the launchers' imports, and once more printing its steps' times
// (BARE_PRINT_PHASES).
#include "phase_clock.h"
#include "win.h"

#include <jni.h>

#ifdef BARE_IMPORT_SHLWAPI
#include <shlwapi.h>
#endif

#include <cstdio>
#include <cstdlib>

namespace {

const DWORD internetOptionProxy = 38;

#ifdef BARE_PRINT_PHASES
const bool timed = true;
#else
const bool timed = false;
#endif
PhaseLine phases;

void phase(const char* name) {
    if (timed)
        endPhase(phases, name);
}

typedef BOOL(WINAPI* QueryOption)(void* internet, DWORD option, void* buffer, DWORD* length);
typedef jint(JNICALL* CreateJavaVm)(JavaVM** vm, void** env, void* args);

template <typename Function> Function entryPoint(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

int fail(const char* what, int code) {
    fprintf(stderr, "bare_launch: %s\n", what);
    return code;
}

bool queryProxy() {
    char path[MAX_PATH + 16];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    lstrcatA(path, "\\wininet.dll");
    HMODULE wininet = LoadLibraryA(path);
    if (!wininet)
        return false;
    QueryOption query = entryPoint<QueryOption>(wininet, "InternetQueryOptionA");
    alignas(8) char buffer[4096];
    DWORD size = sizeof buffer;
    // Left loaded: unloading is no part of the work, and here it would
    // unload the window library and the rest that WinINet brought as well.
    return query && query(nullptr, internetOptionProxy, buffer, &size);
}

// Every name in the folder, read and let go.
bool listFolder(const char* folder) {
    char pattern[MAX_PATH];
    if (lstrlenA(folder) + 3 > MAX_PATH)
        return false;
    lstrcpyA(pattern, folder);
    lstrcatA(pattern, "\\*");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    while (FindNextFileA(search, &found)) {
    }
    FindClose(search);
    return true;
}

// Calls that keep each extra import in the program; none changes anything.
// The user32 call touches no window or display: a first GetSystemMetrics,
// say, starts Wine's display driver, some 10 ms that a launch without
// windows never pays.
void useExtraImports() {
#ifdef BARE_IMPORT_USER32
    char text[] = "bare";
    CharUpperBuffA(text, 4);
#endif
#ifdef BARE_IMPORT_SHLWAPI
    char path[] = "C:\\a\\b";
    PathRemoveFileSpecA(path);
#endif
#ifdef BARE_IMPORT_ADVAPI32
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS)
        RegCloseKey(key);
#endif
}

#ifdef BARE_WINDOW_THREAD
HANDLE windowMade = nullptr;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Registers a class, makes one hidden top-level window and serves its
// messages until the process ends.
DWORD WINAPI windowThread(void*) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "bareLaunchWindow";
    HWND window = nullptr;
    if (RegisterClassExA(&windowClass))
        window = CreateWindowExA(0, windowClass.lpszClassName, "bare", WS_OVERLAPPEDWINDOW,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetEvent(windowMade);
    MSG message;
    while (window && GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}

// The process does not end before the window exists: ending the thread in
// the middle of the window system's work costs the exit code under Wine.
void waitForWindow() {
    WaitForSingleObject(windowMade, 10000);
}

void startWindowThread() {
    windowMade = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, windowThread, nullptr, 0, nullptr);
    if (!windowMade || !thread)
        return;
    CloseHandle(thread);
    atexit(waitForWindow);
}
#else
void startWindowThread() {}
#endif

} // namespace

int main(int argc, char** argv) {
    if (timed)
        startPhases(phases);
    if (argc < 3)
        return fail("usage: bare_launch <jvm.dll> <main class> [library folder...]", 2);
    useExtraImports();
    startWindowThread();
    if (!queryProxy())
        return fail("no proxy settings from WinINet", 3);
    phase("proxy");
    for (int i = 3; i < argc; ++i)
        if (!listFolder(argv[i]))
            return fail("cannot list a library folder", 8);
    phase("listing");

    HMODULE jvm = LoadLibraryA(argv[1]);
    CreateJavaVm create = jvm ? entryPoint<CreateJavaVm>(jvm, "JNI_CreateJavaVM") : nullptr;
    if (!create)
        return fail("cannot load the VM", 4);
    phase("loadvm");

    JavaVMOption options[2] = {};
    options[0].optionString = const_cast<char*>("-Djava.class.path=..\\lib\\tavi-loader.jar");
    options[1].optionString = const_cast<char*>("-Xmx512m");
    JavaVMInitArgs args = {};
    args.version = JNI_VERSION_1_2;
    args.nOptions = 2;
    args.options = options;
    args.ignoreUnrecognized = JNI_TRUE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (create(&vm, reinterpret_cast<void**>(&env), &args) < 0)
        return fail("cannot create the VM", 5);
    phase("create");

    jclass mainClass = env->FindClass(argv[2]);
    jmethodID main =
        mainClass ? env->GetStaticMethodID(mainClass, "main", "([Ljava/lang/String;)V") : nullptr;
    if (!main)
        return fail("no main method", 6);
    jstring initial = env->NewStringUTF("");
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray noArguments = env->NewObjectArray(0, stringClass, initial);
    if (!noArguments)
        return fail("no argument array", 7);
    env->CallStaticVoidMethod(mainClass, main, noArguments);
    phase("main");
    vm->DestroyJavaVM();
    phase("destroy");
    if (timed)
        printPhases(phases);
    return 0;
}
