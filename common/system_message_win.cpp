/*
 * Fetches a system message and copies it, so that the caller can release it with free like other
 * texts.
 */
#include "system_message.h"

#include "text.h"
#include "win.h"

char* systemMessageText(unsigned long error) {
    char* text = nullptr;
    DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER this argument is the address of the pointer to fill,
    // hence the cast.
    DWORD length = FormatMessageA(flags, nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<char*>(&text), 0, nullptr);
    char* copy = length > 0 && text ? concatStrings(text) : nullptr;
    if (text)
        LocalFree(text);
    return copy;
}
