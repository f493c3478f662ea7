/*
 * Starts a process and blocks without a time limit until it ends, reporting either its exit code
 * or the system error that prevented the start.
 */
#include "deferred_updates.h"

#include "scoped_handle.h"
#include "system_calls.h"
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
    // This value is what the caller sees if the exit code cannot be read.
    DWORD exitCode = DWORD(-1);
    GetExitCodeProcess(process.get(), &exitCode);
    return ProcessOutcome{true, exitCode, 0};
}
