/*
 * Converts text between the ANSI code page and UTF-16, returning a new block from allocateMemory,
 * or null when the sizing call fails.
 */
#include "wide_text.h"

#include "allocation.h"
#include "win.h"

// Both conversions are asked for the size first; it counts the terminator.
wchar_t* wideText(const char* t) {
    int length = MultiByteToWideChar(CP_ACP, 0, t, -1, nullptr, 0);
    if (length <= 0)
        return nullptr;
    // The length is in UTF-16 units, not bytes: "ab" gives 3, hence 6 bytes.
    wchar_t* wide = static_cast<wchar_t*>(allocateMemory(size_t(length) * sizeof(wchar_t)));
    MultiByteToWideChar(CP_ACP, 0, t, -1, wide, length);
    return wide;
}

char* ansiText(const wchar_t* t) {
    int length = WideCharToMultiByte(CP_ACP, 0, t, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return nullptr;
    char* ansi = static_cast<char*>(allocateMemory(size_t(length)));
    WideCharToMultiByte(CP_ACP, 0, t, -1, ansi, length, nullptr, nullptr);
    return ansi;
}
