// The Windows calls whose failure a launcher must survive: flushing and
// replacing a file, the registry, loading libraries, starting processes,
// the DDE thread, its windows and the events the threads meet at. They go
// through this table so that a test build of the launchers can make a
// chosen call fail, or stop the process at it; the programs themselves never
// change it.
#pragma once

#include "win.h"

#include <cstdint>

struct SystemCalls {
    int (*commit)(int descriptor);
    BOOL(WINAPI* moveFileEx)(const char* from, const char* to, DWORD flags);
    LONG(WINAPI* regOpenKeyEx)
    (HKEY root, const char* path, DWORD options, REGSAM access, HKEY* key);
    LONG(WINAPI* regQueryValueEx)
    (HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
    LONG(WINAPI* regCreateKeyEx)
    (HKEY root, const char* path, DWORD reserved, char* className, DWORD options, REGSAM access,
     SECURITY_ATTRIBUTES* security, HKEY* key, DWORD* disposition);
    LONG(WINAPI* regSetValueEx)
    (HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
    LONG(WINAPI* regOpenKey)(HKEY root, const char* path, HKEY* key);
    LONG(WINAPI* regCreateKey)(HKEY root, const char* path, HKEY* key);
    HMODULE(WINAPI* loadLibraryEx)(const char* path, HANDLE file, DWORD flags);
    // Found at run time: Windows 7 and Vista have them only with update
    // KB2533623. Where absent they fail with ERROR_PROC_NOT_FOUND.
    DLL_DIRECTORY_COOKIE(WINAPI* addDllDirectory)(const wchar_t* directory);
    BOOL(WINAPI* removeDllDirectory)(DLL_DIRECTORY_COOKIE cookie);
    BOOL(WINAPI* createProcess)
    (const char* application, char* commandLine, SECURITY_ATTRIBUTES* process,
     SECURITY_ATTRIBUTES* thread, BOOL inherit, DWORD flags, void* environment,
     const char* directory, STARTUPINFOA* startup, PROCESS_INFORMATION* info);
    intptr_t (*execv)(const char* path, char* const* args);
    ATOM(WINAPI* registerClassEx)(const WNDCLASSEXA* windowClass);
    HWND(WINAPI* createWindowEx)
    (DWORD extendedStyle, const char* className, const char* title, DWORD style, int x, int y,
     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* parameter);
    HANDLE(WINAPI* createThread)
    (SECURITY_ATTRIBUTES* security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, void* parameter,
     DWORD flags, DWORD* threadId);
    HANDLE(WINAPI* createEvent)
    (SECURITY_ATTRIBUTES* security, BOOL manualReset, BOOL initialState, const char* name);
};

extern SystemCalls systemCalls;
