/*
 * Starts a described program as a child process and measures the wall time to its end. program
 * fills in the description, start launches it and hands the process handle to its caller, and
 * timeRun waits on that handle and updates the run counts. Errors go to fail, which restores the
 * machine before the bench exits.
 */
#include "timed_runs.h"

#include "bench_paths.h"
#include "machine_state.h"
#include "phase_clock.h"

#include <algorithm>

Program program(const std::string& name, const std::string& executable,
                const std::string& arguments, const std::string& directory) {
    Program p;
    p.name = name;
    p.executable = executable;
    p.commandLine = quoted(executable) + (arguments.empty() ? "" : " " + arguments);
    p.directory = directory;
    return p;
}

namespace {

void setEnvironmentEntry(const std::string& entry, bool on) {
    if (entry.empty())
        return;
    // Only the first equals sign splits: "TAVI_STANDIN=record=x" sets TAVI_STANDIN to "record=x".
    // The child inherits the bench's environment, so the entry is set just for the start and then
    // removed.
    size_t equals = entry.find('=');
    std::string name = entry.substr(0, equals);
    SetEnvironmentVariableA(name.c_str(), on ? entry.c_str() + equals + 1 : nullptr);
}

HANDLE inheritableFile(const char* path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE nulHandle() {
    static HANDLE nul = inheritableFile("NUL", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    return nul;
}

} // namespace

// Standard input, output and error go to NUL: writing to a pipe or a
// terminal is slow under Wine and would be timed too.
HANDLE start(const Program& p) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nulHandle();
    HANDLE output = nullptr;
    if (!p.output.empty()) {
        // Append access with OPEN_ALWAYS adds each run's output after the earlier ones;
        // measureLaunches deletes its phase files first for that reason.
        output = inheritableFile(p.output.c_str(), FILE_APPEND_DATA, OPEN_ALWAYS);
        if (output == INVALID_HANDLE_VALUE)
            fail("cannot open " + p.output);
        startup.hStdOutput = output;
    }
    PROCESS_INFORMATION process = {};
    std::vector<char> commandLine(p.commandLine.begin(), p.commandLine.end());
    commandLine.push_back('\0');
    setEnvironmentEntry(p.environment, true);
    BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  p.directory.c_str(), &startup, &process);
    // Read at once, since the calls that follow may overwrite the last error.
    DWORD error = GetLastError();
    setEnvironmentEntry(p.environment, false);
    if (output)
        CloseHandle(output);
    if (!started)
        fail("cannot start " + p.commandLine + " (error " + std::to_string(error) + ")");
    // The caller owns the process handle: timeRun closes it, startIde keeps it in machine.ide.
    CloseHandle(process.hThread);
    return process.hProcess;
}

// From just before CreateProcess to the process's end.
double timeRun(Program& p) {
    double begin = nowMs();
    p.startedMs = begin;
    HANDLE process = start(p);
    // A hung program is ended before fail, which does not return.
    if (WaitForSingleObject(process, 120000) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        CloseHandle(process);
        fail(p.name + " did not end within 120 s");
    }
    double elapsed = nowMs() - begin;
    // Starting at 1 makes an unreadable exit code count as a failure.
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    ++p.runs;
    if (code != 0 && !p.anyExitCode)
        fail(p.name + " ended with exit code " + std::to_string(code) + ": " + p.commandLine);
    // Reached only with anyExitCode set; the run's time still counts.
    if (code != 0)
        ++p.failures;
    return elapsed;
}

// Sorts its own copy, so the caller's times stay in round order. {4, 1, 3, 2} gives (2 + 3) / 2 =
// 2.5, {5, 1, 3} gives 3.
double median(std::vector<double> times) {
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}
