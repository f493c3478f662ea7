#include "exact_arguments.h"

#include "allocation.h"
#include "messages.h"
#include "process_flags.h"
#include "system_library.h"
#include "win.h"

#include <cstdlib>
#include <cwchar>

namespace {

// Whether the text is free of lone surrogates, which UTF-8 cannot encode.
bool validUtf16(const wchar_t* text) {
    return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr,
                               nullptr) > 0;
}

// Whether every character has an exact form in the ANSI code page: none
// becomes a look-alike (best fit) or the default character. The size query
// converts all the same, so nothing is allocated at every start. UTF-8 as
// the ANSI code page refuses the best-fit flag and the report of the
// default character: it holds every character but a lone surrogate.
bool convertsExactly(const wchar_t* text) {
    if (GetACP() == CP_UTF8)
        return validUtf16(text);
    BOOL usedDefault = FALSE;
    return WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr,
                               &usedDefault) > 0 &&
           !usedDefault;
}

// The ANSI form in which a character without an exact form is the default
// character, never a look-alike.
char* strictAnsiText(const wchar_t* text) {
    DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    int length = WideCharToMultiByte(CP_ACP, flags, text, -1, nullptr, 0, nullptr, nullptr);
    char* ansi = static_cast<char*>(allocateMemory(length > 0 ? size_t(length) : 1));
    if (length <= 0 ||
        WideCharToMultiByte(CP_ACP, flags, text, -1, ansi, length, nullptr, nullptr) <= 0)
        ansi[0] = '\0';
    return ansi;
}

using SplitCommandLine = wchar_t**(WINAPI*)(const wchar_t* commandLine, int* count);

// Whether argument i is an operand of the option before it, as "-conf
// -nomsgbox" names a file.
bool isOperand(wchar_t** args, int i) {
    const wchar_t* before = args[i - 1];
    return wcscmp(before, L"-conf") == 0 || wcscmp(before, L"-configure") == 0 ||
           (windowedLauncher && wcscmp(before, L"-redirect") == 0);
}

// "-nomsgbox" counts only as exactly these ASCII characters in the Unicode
// line: a look-alike that best-fits to it is one of the arguments refused.
void takeNoMessageBox(wchar_t** args, int count) {
    for (int i = 1; i < count; ++i)
        if (wcscmp(args[i], L"-nomsgbox") == 0 && !isOperand(args, i))
            noMessageBox = true;
}

// Names the first argument that does not convert. shell32, which splits the
// line, costs every launch some 40 ms under Wine: it is loaded on this path
// only. Without it the whole line is named.
[[noreturn]] void refuseInexactArgument(const wchar_t* commandLine) {
    DWORD error = 0;
    HMODULE shell = loadSystemLibrary("shell32.dll", &error);
    auto split = shell ? libraryFunction<SplitCommandLine>(shell, "CommandLineToArgvW") : nullptr;
    int count = 0;
    wchar_t** args = split ? split(commandLine, &count) : nullptr;
    const wchar_t* named = commandLine;
    int namedIndex = -1;
    for (int i = 0; args && i < count; ++i)
        if (!convertsExactly(args[i])) {
            named = args[i];
            namedIndex = i;
            break;
        }
    if (args)
        takeNoMessageBox(args, count);
    // The program's own path: every launch from this folder ends here.
    if (namedIndex == 0)
        fatalError(msgInexactArgument, strictAnsiText(named),
                   {MessageDetail{detailOwnFolder, nullptr, nullptr},
                    MessageDetail{detailOwnFolderRemedy, nullptr, nullptr}});
    fatalError(msgInexactArgument, strictAnsiText(named));
}

} // namespace

// The whole line is converted first and split only to name an argument:
// when every character converts, the ANSI line that the run time splits is
// the exact one.
void requireExactArguments() {
    const wchar_t* commandLine = GetCommandLineW();
    if (!convertsExactly(commandLine))
        refuseInexactArgument(commandLine);
}
