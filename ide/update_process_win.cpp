#include "deferred_updates.h"

#include "scoped_handle.h"
#include "system_calls.h"
#include "text.h"
#include "win.h"

ProcessOutcome runAndWait(char* commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!systemCalls.createProcess(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &startup, &info))
        return ProcessOutcome{false, 0, GetLastError()};
    ScopedHandle process(info.hProcess);
    ScopedHandle thread(info.hThread);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD exitCode = DWORD(-1);
    GetExitCodeProcess(process.get(), &exitCode);
    return ProcessOutcome{true, exitCode, 0};
}

char* systemMessageText(unsigned long error) {
    char* text = nullptr;
    DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
    DWORD length = FormatMessageA(flags, nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<char*>(&text), 0, nullptr);
    char* copy = length > 0 && text ? concatStrings(text) : nullptr;
    if (text)
        LocalFree(text);
    return copy;
}
