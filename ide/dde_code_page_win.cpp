#include "dde_code_page.h"

#include "allocation.h"
#include "text.h"

#include <cstdlib>

namespace {

// Its value is the code page itself, no handle: nothing to free when the
// window goes.
const char* const codePageProperty = "TaviCodePage";

// The UTF-16 form of a text of that code page; none when it holds a byte
// sequence the code page does not define.
wchar_t* wideOf(const char* text, UINT codePage) {
    int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (length <= 0)
        return nullptr;
    wchar_t* wide = static_cast<wchar_t*>(allocateMemory(size_t(length) * sizeof(wchar_t)));
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, -1, wide, length);
    return wide;
}

// The ANSI form of a UTF-16 text; none when a character has no exact form
// there (a best fit would name another file).
char* ownTextOf(const wchar_t* wide) {
    UINT own = GetACP();
    DWORD flags = own == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL lost = FALSE;
    BOOL* lostFlag = own == CP_UTF8 ? nullptr : &lost; // UTF-8 takes no default character
    int length = WideCharToMultiByte(own, flags, wide, -1, nullptr, 0, nullptr, lostFlag);
    if (length <= 0 || lost)
        return nullptr;
    char* text = static_cast<char*>(allocateMemory(size_t(length)));
    WideCharToMultiByte(own, flags, wide, -1, text, length, nullptr, lostFlag);
    return text;
}

} // namespace

void markCodePage(HWND instanceWindow) {
    SetPropA(instanceWindow, codePageProperty,
             reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(GetACP())));
}

UINT codePageOf(HWND client) {
    return static_cast<UINT>(reinterpret_cast<UINT_PTR>(GetPropA(client, codePageProperty)));
}

bool takesTextsOf(UINT codePage) {
    UINT own = GetACP();
    return codePage == 0 || codePage == own || own == CP_UTF8;
}

char* commandInOwnCodePage(const char* command, UINT codePage) {
    if (codePage == 0 || codePage == GetACP())
        return concatStrings(command);
    wchar_t* wide = wideOf(command, codePage);
    if (!wide)
        return nullptr;
    char* own = ownTextOf(wide);
    free(wide);
    return own;
}
