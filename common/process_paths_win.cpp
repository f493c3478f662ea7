#include "process_paths.h"

#include "allocation.h"
#include "ansi_text.h"
#include "text.h"
#include "wide_text.h"
#include "win.h"

#include <cstdlib>

namespace {

// Windows paths are at most 32767 characters; no buffer need grow past that.
const size_t longestPath = 32768;

} // namespace

// GetModuleFileNameA cuts the path to the buffer without saying so, except by
// filling it completely; grow until the whole path fits.
char* moduleFileName(size_t initialSize) {
    for (size_t size = initialSize ? initialSize : 1; size <= 2 * longestPath; size *= 2) {
        char* buffer = static_cast<char*>(allocateMemory(size));
        DWORD length = GetModuleFileNameA(nullptr, buffer, DWORD(size));
        if (length == 0) {
            free(buffer);
            return nullptr;
        }
        if (length < size) {
            buffer[length] = '\0';
            return buffer;
        }
        free(buffer);
    }
    return nullptr;
}

// GetCurrentDirectoryA returns the size it needs when the buffer is short;
// the directory may change between two calls, so ask again a few times.
char* currentDirectory(size_t initialSize) {
    DWORD size = DWORD(initialSize ? initialSize : 1);
    for (int attempt = 0; attempt < 4; ++attempt) {
        char* buffer = static_cast<char*>(allocateMemory(size));
        DWORD length = GetCurrentDirectoryA(size, buffer);
        if (length > 0 && length < size)
            return buffer;
        free(buffer);
        if (length == 0)
            return nullptr;
        size = length;
    }
    return nullptr;
}

bool changeDirectory(const char* path) {
    return SetCurrentDirectoryA(path) != 0;
}

// The shell's PathRemoveFileSpec would bring shlwapi and the window library
// into every start. Its rule for full paths: the last '\' goes with what
// follows it, unless it is a drive's root or the path's first character.
char* removeFileSpec(const char* path) {
    char* copy = concatStrings(path);
    char* cut = const_cast<char*>(findLastCharacter(copy, '\\'));
    bool root = cut && (cut == copy || (cut == copy + 2 && copy[1] == ':'));
    if (!cut || (root && cut[1] == '\0')) {
        free(copy);
        return nullptr;
    }
    cut[root ? 1 : 0] = '\0';
    return copy;
}

// The wide form: Wine's GetFullPathNameA refuses a result longer than
// MAX_PATH, while the path itself may be far longer. The text goes through
// the ANSI code page both ways, as the ANSI function would take it.
// GetFullPathNameW returns the size it needs, terminator included, when the
// buffer is short.
char* fullPathName(const char* path) {
    wchar_t* wide = wideText(path);
    if (!wide)
        return nullptr;
    wchar_t* full = nullptr;
    DWORD size = MAX_PATH;
    for (int attempt = 0; attempt < 4; ++attempt) {
        full = static_cast<wchar_t*>(allocateMemory(size * sizeof(wchar_t)));
        DWORD length = GetFullPathNameW(wide, size, full, nullptr);
        if (length > 0 && length < size)
            break;
        free(full);
        full = nullptr;
        if (length == 0)
            break;
        size = length;
    }
    free(wide);
    char* result = full ? ansiText(full) : nullptr;
    free(full);
    return result;
}

unsigned long currentProcessId() {
    return GetCurrentProcessId();
}
