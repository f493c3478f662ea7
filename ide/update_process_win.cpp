#include "deferred_updates.h"

#include "scoped_handle.h"
#include "system_calls.h"
#include "win.h"

namespace {

// A standard handle as the child is to receive it: the launcher's own when
// children may inherit it, else an inheritable duplicate in duplicate, which
// the caller closes once the child has started. The -redirect file is such a
// handle, kept from every other child: without a duplicate the child would
// get its value alone and write nowhere.
HANDLE inheritableStandardHandle(DWORD which, ScopedHandle& duplicate) {
    HANDLE own = GetStdHandle(which);
    DWORD flags = 0;
    if (own == nullptr || own == INVALID_HANDLE_VALUE || !GetHandleInformation(own, &flags) ||
        (flags & HANDLE_FLAG_INHERIT))
        return own;
    HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, own, process, duplicate.receive(), 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return own;
    return duplicate.get();
}

} // namespace

ProcessOutcome runAndWait(char* commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    ScopedHandle input, output, error;
    startup.hStdInput = inheritableStandardHandle(STD_INPUT_HANDLE, input);
    startup.hStdOutput = inheritableStandardHandle(STD_OUTPUT_HANDLE, output);
    startup.hStdError = inheritableStandardHandle(STD_ERROR_HANDLE, error);
    // Otherwise the child takes the standard handles as a child always has.
    if (input.valid() || output.valid() || error.valid())
        startup.dwFlags = STARTF_USESTDHANDLES;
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
