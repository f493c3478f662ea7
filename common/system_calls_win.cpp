#include "system_calls.h"

#include "user_library.h"

#include <io.h>
#include <process.h>

namespace {

// The table is filled before any code runs: with functions of its own, whose
// addresses are constants, not with the system's imported ones.
int systemCommit(int descriptor) {
    // Zero means success here, and failure is -1 with the reason in errno, not in GetLastError.
    return _commit(descriptor);
}
BOOL WINAPI systemMoveFileEx(const char* from, const char* to, DWORD flags) {
    return MoveFileExA(from, to, flags);
}
// The registry entries return the error code itself, with ERROR_SUCCESS being 0, so a test for a
// nonzero result as with the BOOL entries would read them backwards.
LONG WINAPI systemRegOpenKeyEx(HKEY root, const char* path, DWORD options, REGSAM access,
                               HKEY* key) {
    return RegOpenKeyExA(root, path, options, access, key);
}
LONG WINAPI systemRegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type,
                                  BYTE* data, DWORD* size) {
    return RegQueryValueExA(key, name, reserved, type, data, size);
}
LONG WINAPI systemRegCreateKeyEx(HKEY root, const char* path, DWORD reserved, char* className,
                                 DWORD options, REGSAM access, SECURITY_ATTRIBUTES* security,
                                 HKEY* key, DWORD* disposition) {
    return RegCreateKeyExA(root, path, reserved, className, options, access, security, key,
                           disposition);
}
LONG WINAPI systemRegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type,
                                const BYTE* data, DWORD size) {
    return RegSetValueExA(key, name, reserved, type, data, size);
}
LONG WINAPI systemRegOpenKey(HKEY root, const char* path, HKEY* key) {
    return RegOpenKeyA(root, path, key);
}
LONG WINAPI systemRegCreateKey(HKEY root, const char* path, HKEY* key) {
    return RegCreateKeyA(root, path, key);
}
// The flags decide which directories are searched for the library's dependencies, so each caller
// in the document passes its own choice.
HMODULE WINAPI systemLoadLibraryEx(const char* path, HANDLE file, DWORD flags) {
    return LoadLibraryExA(path, file, flags);
}

// An import of these would keep the programs from starting at all, even for
// -help, where the kernel lacks them.
template <typename Function> Function kernelFunction(const char* name) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    FARPROC found = kernel ? GetProcAddress(kernel, name) : nullptr;
    if (!found)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}
DLL_DIRECTORY_COOKIE WINAPI systemAddDllDirectory(const wchar_t* directory) {
    using Add = DLL_DIRECTORY_COOKIE(WINAPI*)(const wchar_t*);
    Add add = kernelFunction<Add>("AddDllDirectory");
    return add ? add(directory) : nullptr;
}
BOOL WINAPI systemRemoveDllDirectory(DLL_DIRECTORY_COOKIE cookie) {
    using Remove = BOOL(WINAPI*)(DLL_DIRECTORY_COOKIE);
    Remove remove = kernelFunction<Remove>("RemoveDllDirectory");
    return remove ? remove(cookie) : FALSE;
}
BOOL WINAPI systemCreateProcess(const char* application, char* commandLine,
                                SECURITY_ATTRIBUTES* process, SECURITY_ATTRIBUTES* thread,
                                BOOL inherit, DWORD flags, void* environment, const char* directory,
                                STARTUPINFOA* startup, PROCESS_INFORMATION* info) {
    return CreateProcessA(application, commandLine, process, thread, inherit, flags, environment,
                          directory, startup, info);
}
intptr_t systemExecv(const char* path, char* const* args) {
    return _execv(path, args);
}
ATOM WINAPI systemRegisterClassEx(const WNDCLASSEXA* windowClass) {
    const UserLibrary* user = userLibrary();
    return user ? user->registerClassEx(windowClass) : 0;
}
HWND WINAPI systemCreateWindowEx(DWORD extendedStyle, const char* className, const char* title,
                                 DWORD style, int x, int y, int width, int height, HWND parent,
                                 HMENU menu, HINSTANCE instance, void* parameter) {
    const UserLibrary* user = userLibrary();
    return user ? user->createWindowEx(extendedStyle, className, title, style, x, y, width, height,
                                       parent, menu, instance, parameter)
                : nullptr;
}
HANDLE WINAPI systemCreateThread(SECURITY_ATTRIBUTES* security, SIZE_T stackSize,
                                 LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                                 DWORD* threadId) {
    return CreateThread(security, stackSize, start, parameter, flags, threadId);
}

HANDLE WINAPI systemCreateEvent(SECURITY_ATTRIBUTES* security, BOOL manualReset, BOOL initialState,
                                const char* name) {
    // A name that is already in use yields a handle to the existing event, with
    // ERROR_ALREADY_EXISTS as the last error and both BOOL arguments ignored.
    return CreateEventA(security, manualReset, initialState, name);
}

} // namespace

// The entries are matched to the fields by position alone. systemRegOpenKey and systemRegCreateKey
// have the same signature, so swapping those two would still compile.
SystemCalls systemCalls = {
    systemCommit,         systemMoveFileEx,      systemRegOpenKeyEx,       systemRegQueryValueEx,
    systemRegCreateKeyEx, systemRegSetValueEx,   systemRegOpenKey,         systemRegCreateKey,
    systemLoadLibraryEx,  systemAddDllDirectory, systemRemoveDllDirectory, systemCreateProcess,
    systemExecv,          systemRegisterClassEx, systemCreateWindowEx,     systemCreateThread,
    systemCreateEvent,
};
