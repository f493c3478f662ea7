#include "system_library.h"

#include "system_calls.h"
#include "text.h"

#include <cstdlib>

// GetSystemDirectoryA reports a buffer that is too small by a length, without
// an error code of its own.
HMODULE loadSystemLibrary(const char* fileName, DWORD* error) {
    char directory[MAX_PATH];
    UINT length = GetSystemDirectoryA(directory, sizeof directory);
    if (length == 0 || length >= sizeof directory) {
        *error = length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
        return nullptr;
    }
    char* path = concatStrings(directory, "\\", fileName);
    HMODULE module = systemCalls.loadLibraryEx(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    *error = module ? ERROR_SUCCESS : GetLastError();
    free(path);
    return module;
}
