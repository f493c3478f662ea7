/*
 * Starts programs as child processes, collects what they print, and supplies the file, path, text
 * and environment helpers that tests need around that. A ProgramRun passes through commandLineOf
 * and environmentBlock into the RunningProgram constructor, which gives the child two pipes and
 * starts a drainPipe thread for each. finish waits for the process, then for those threads, and
 * after that turns the captured text into a RunResult. runProbe takes the same path and reads the
 * output as key=value lines. finish and waitUntil cut their waits to the test's budget and note
 * them, so that a hang can be named. freshTestDirectory and endTestDirectory share one variable
 * that holds the current test's directory.
 */
#include "test_support.h"

#include "pe_image.h"
#include "vm_record.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

std::wstring widen(const std::string& text) {
    int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], length);
    // The -1 above makes the length count the terminator, which has to go again: "ab" gives length
    // 3 and a string of 2, and "" gives 1 and 0.
    wide.resize(length - 1);
    return wide;
}

// Long paths need the "\\?\" form, which only the wide functions take.
std::wstring extendedPath(const std::string& path) {
    // A path that starts with two backslashes is a network path or has the prefix already. Any
    // other must be absolute and use backslashes, since Windows does not normalise a prefixed
    // path: C:\a becomes \\?\C:\a.
    if (path.rfind("\\\\", 0) == 0)
        return widen(path);
    return L"\\\\?\\" + widen(path);
}

// Reads a pipe on a thread of its own, so that a program that writes much
// never blocks on a full pipe. Once the program has ended, what it wrote is
// in the pipe: the thread takes it and stops, also when a process that the
// program started (Wine starts its desktop process from the first program
// that makes a window) still holds the pipe open.
struct PipeDrain {
    // The thread owns both handles and closes them when it stops.
    HANDLE pipe;
    HANDLE process;
    // Borrowed from the RunningProgram, which waits for the thread before it reads the text.
    std::string* text;
};

DWORD WINAPI drainPipe(void* context) {
    auto* job = static_cast<PipeDrain*>(context);
    char buffer[4096];
    for (;;) {
        DWORD available = 0;
        // Peeking first keeps the thread from blocking in ReadFile when the pipe is empty but some
        // process still holds its write end. The peek fails once the last write end is closed and
        // the pipe is empty, which is the other way out of the loop.
        if (!PeekNamedPipe(job->pipe, nullptr, 0, nullptr, &available, nullptr))
            break;
        if (available > 0) {
            DWORD got = 0;
            if (!ReadFile(job->pipe, buffer, sizeof buffer, &got, nullptr) || got == 0)
                break;
            job->text->append(buffer, got);
            continue;
        }
        // This wait also paces the polling: an empty pipe is looked at about every 5 ms while the
        // program runs.
        if (WaitForSingleObject(job->process, 5) == WAIT_OBJECT_0) {
            // The last writes may still be on their way into the pipe.
            if (PeekNamedPipe(job->pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0)
                continue;
            break;
        }
    }
    CloseHandle(job->pipe);
    CloseHandle(job->process);
    delete job;
    return 0;
}

// Builds the child's block from this process's environment: NAME=value entries, each ended by a
// null, and one more null at the end. Removals come before settings, so a name in both unsetEnv
// and setEnv ends up set, and of two settings for one name the later wins.
std::string environmentBlock(const ProgramRun& run) {
    std::vector<std::string> entries;
    char* block = GetEnvironmentStringsA();
    for (char* entry = block; *entry; entry += strlen(entry) + 1)
        entries.push_back(entry);
    FreeEnvironmentStringsA(block);
    auto remove = [&](const std::string& name) {
        for (size_t i = 0; i < entries.size();) {
            // The search for '=' starts at index 1 because Windows keeps entries such as
            // "=C:=C:\dir", whose name itself starts with '='. Names compare without regard to
            // case, as Windows treats them.
            std::string key = entries[i].substr(0, entries[i].find('=', 1));
            if (_stricmp(key.c_str(), name.c_str()) == 0)
                entries.erase(entries.begin() + i);
            else
                ++i;
        }
    };
    for (const std::string& name : run.unsetEnv)
        remove(name);
    // Only the test program that ctest started says how far it is.
    remove("TAVI_PROGRESS_DIR");
    for (const auto& setting : run.setEnv) {
        remove(setting.first);
        entries.push_back(setting.first + "=" + setting.second);
    }
    std::string result;
    for (const std::string& entry : entries)
        result += entry + '\0';
    result += '\0';
    return result;
}

// The launchers write their standard streams in text mode: CR LF reads as a
// line break, as a user's console shows it.
std::string textModeLines(const std::string& raw) {
    std::string text;
    // Drops a CR only where an LF follows; a lone CR stays, so "a\r\nb\rc" becomes "a\nb\rc".
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text += raw[i];
    return text;
}

// Whether the program's PE header names the windowed subsystem.
bool isWindowedProgram(const std::string& program) {
    return readPeImage(readFile(program)).subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

} // namespace

namespace {

// The second byte of a double-byte character in the ANSI code page can be a
// '\\': look at whole characters only.
size_t lastCharacterOf(const std::string& text, const char* set) {
    size_t found = std::string::npos;
    // The scan has to run from the front: a trail byte cannot be told from a single character when
    // read backwards. A lead byte at the very end has no partner and is tested as a character of
    // its own.
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsDBCSLeadByte(BYTE(text[i])) && i + 1 < text.size())
            ++i;
        else if (strchr(set, text[i]))
            found = i;
    }
    return found;
}

} // namespace

// Works on the text alone: C:\a\b gives C:\a, C:\a gives C: and a name without a backslash gives
// "". A forward slash does not count as a separator.
std::string parentOf(const std::string& path) {
    size_t slash = lastCharacterOf(path, "\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string binDirectory() {
    char path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return parentOf(std::string(path, length));
}

namespace {

// Set by freshTestDirectory and cleared by endTestDirectory; empty while the current test has not
// asked for a directory.
std::string testDirectory;

} // namespace

// Must be called while a test runs, since the name comes from the current test. A second call in
// the same test empties the same directory again.
std::string freshTestDirectory() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests have slashes in their names, which would split the directory name:
    // Suite/One.Case/0 becomes Suite_One.Case_0.
    for (char& c : name)
        if (c == '/')
            c = '_';
    std::string dir = parentOf(binDirectory()) + "\\test-work\\" + name;
    removeTree(dir);
    makeDirectories(dir);
    testDirectory = dir;
    return dir;
}

void endTestDirectory(bool passed) {
    // A failed test's directory stays on disk until the next run of that test clears it in
    // freshTestDirectory.
    if (passed && !testDirectory.empty())
        removeTree(testDirectory);
    testDirectory.clear();
}

bool makeDirectories(const std::string& path) {
    // Anything that exists at the path counts as success, a plain file included. An empty path
    // does too, so writeFile can pass on the parent of a bare name.
    if (path.empty() || GetFileAttributesW(extendedPath(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    std::string parent = parentOf(path);
    // Missing parents are made first, from the top down. The recursion stops at a drive such as
    // C:, which cannot be created.
    if (!parent.empty() && parent.back() != ':' && !makeDirectories(parent))
        return false;
    // Another process may create the directory between the check above and this call; that is
    // still success.
    return CreateDirectoryW(extendedPath(path).c_str(), nullptr) ||
           GetLastError() == ERROR_ALREADY_EXISTS;
}

// Creates missing parent directories and replaces an existing file. The file is opened without
// sharing, so the call fails while another process has it open, and a short write counts as
// failure.
bool writeFile(const std::string& path, const std::string& content) {
    makeDirectories(parentOf(path));
    HANDLE file = CreateFileW(extendedPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) &&
              written == content.size();
    CloseHandle(file);
    return ok;
}

// Shares reading, writing and deletion, so a file that a running program still has open for
// writing can be read. A file that cannot be opened gives "", just like an empty one; fileExists
// tells a missing file from an empty one.
std::string readFile(const std::string& path) {
    HANDLE file = CreateFileW(extendedPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    CloseHandle(file);
    return content;
}

// True for a directory as well as for a file.
bool fileExists(const std::string& path) {
    return GetFileAttributesW(extendedPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Wine's CopyFileW refuses some targets longer than MAX_PATH; a plain read
// and write takes them all.
bool copyFile(const std::string& from, const std::string& to) {
    // Without this check a missing source would read as "" and leave an empty target behind,
    // reported as a success.
    if (!fileExists(from))
        return false;
    return writeFile(to, readFile(from));
}

void removeTree(const std::string& path) {
    std::wstring wide = extendedPath(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // Windows refuses to delete a read-only file, so its attributes are reset first; the same
        // goes for directories below.
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(wide.c_str());
        return;
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((wide + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            char narrow[MAX_PATH * 2];
            WideCharToMultiByte(CP_ACP, 0, found.cFileName, -1, narrow, sizeof narrow, nullptr,
                                nullptr);
            // Children go before their parent because RemoveDirectoryW takes only an empty
            // directory. Failures are not reported: what cannot be deleted stays.
            removeTree(path + "\\" + narrow);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(wide.c_str());
}

// Backslashes are literal unless they precede a double quote; an argument
// with a blank, a tab or a quote, or an empty one, goes in double quotes.
std::string quoteArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    // Backslashes seen but not yet written; how many to write depends on the character that
    // follows them.
    size_t backslashes = 0;
    for (size_t i = 0; i < argument.size(); ++i) {
        char c = argument[i];
        // A double-byte character is copied whole, because its second byte can have the value of a
        // backslash and must not be counted as one. Backslashes before it are literal.
        if (IsDBCSLeadByte(BYTE(c)) && i + 1 < argument.size()) {
            quoted.append(backslashes, '\\');
            quoted.append(argument, i++, 2);
            backslashes = 0;
            continue;
        }
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote each backslash is doubled and one more escapes the quote itself: one
        // backslash and a quote in the argument become three backslashes and a quote.
        if (c == '"')
            quoted.append(backslashes * 2 + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

std::string commandLineOf(const ProgramRun& run) {
    // A ready command line is used as it stands, without quoting, and args are then ignored.
    if (!run.commandLine.empty())
        return run.commandLine;
    std::string commandLine = quoteArgument(run.program);
    for (const std::string& arg : run.args)
        commandLine += " " + quoteArgument(arg);
    return commandLine;
}

RunningProgram::RunningProgram(const ProgramRun& run) {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE readers[2] = {nullptr, nullptr};
    HANDLE writers[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        CreatePipe(&readers[i], &writers[i], &inheritable, 0);
        // The pipes are created inheritable for the sake of their write ends. The read ends stay
        // with this process: a child that held one would keep the pipe from breaking when the
        // reader here closes.
        SetHandleInformation(readers[i], HANDLE_FLAG_INHERIT, 0);
    }
    HANDLE nul = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // Without this flag Windows ignores the three handles set below, so the program starts without
    // being handed the pipes.
    startup.dwFlags = run.likeTheShell ? 0 : STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = writers[0];
    startup.hStdError = writers[1];
    HANDLE output = INVALID_HANDLE_VALUE;
    // Both streams go to one file through one handle, in the order written. The pipes then receive
    // nothing, and the RunResult's out and err stay empty.
    if (!run.outputFile.empty()) {
        output = CreateFileW(extendedPath(run.outputFile).c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    // This block is ANSI text even though the wide CreateProcessW is used: the flags do not
    // include CREATE_UNICODE_ENVIRONMENT, so it is read that way.
    std::string environment = environmentBlock(run);
    PROCESS_INFORMATION info = {};
    // The wide form takes programs in directories of any length.
    std::wstring program = widen(run.program);
    // CreateProcessW may write into the command line it is given, so it needs a modifiable string
    // of its own.
    std::wstring line =
        run.wideCommandLine.empty() ? widen(commandLineOf(run)) : run.wideCommandLine;
    std::wstring workDir = widen(run.workDir);
    const wchar_t* dir = run.workDir.empty() ? nullptr : workDir.c_str();
    // A windowed program started from a console does not share that console
    // on Windows; Wine would attach it unless told otherwise.
    DWORD flags = isWindowedProgram(run.program) ? DETACHED_PROCESS : 0;
    // Without a program the command line names it: one the ANSI code page
    // cannot hold.
    bool started = CreateProcessW(program.empty() ? nullptr : program.c_str(), &line[0], nullptr,
                                  nullptr, TRUE, flags, &environment[0], dir, &startup, &info);
    name_ = fileNameOf(run.program);
    commandLine_ = run.wideCommandLine.empty() ? commandLineOf(run) : "(a UTF-16 command line)";
    vmRecord_ = run.vmRecord;
    servesUntilEnded_ = run.servesUntilEnded;
    if (started) {
        process_ = info.hProcess;
        processId_ = info.dwProcessId;
        CloseHandle(info.hThread);
        // The bench gets a duplicate because finish and the destructor close process_, while the
        // noted handle has to last until the test ends.
        HANDLE noted = nullptr;
        if (DuplicateHandle(GetCurrentProcess(), process_, GetCurrentProcess(), &noted, 0, FALSE,
                            DUPLICATE_SAME_ACCESS))
            noteStartedProgram(noted, processId_, commandLine_);
    }
    CloseHandle(nul);
    if (output != INVALID_HANDLE_VALUE)
        CloseHandle(output);
    for (int i = 0; i < 2; ++i) {
        // This process must drop its copies of the write ends, or the pipes would never break and
        // the drain threads could not see their end. After a failed start there is nothing to
        // drain, and the read ends go too.
        CloseHandle(writers[i]);
        if (!started) {
            CloseHandle(readers[i]);
            continue;
        }
        // Each thread needs its own handle to wait on: finish closes process_ while the drain
        // threads may still be running.
        HANDLE process = nullptr;
        DuplicateHandle(GetCurrentProcess(), info.hProcess, GetCurrentProcess(), &process,
                        SYNCHRONIZE, FALSE, 0);
        auto* job = new PipeDrain{readers[i], process, &captured_[i]};
        drainers_[i] = CreateThread(nullptr, 0, drainPipe, job, 0, nullptr);
    }
}

RunningProgram::~RunningProgram() {
    // Null after finish, so this whole part applies to a program that the test never finished. One
    // that has ended by itself or through end(), or that is marked servesUntilEnded, causes no
    // failure.
    if (process_) {
        if (!hasEnded() && !servesUntilEnded_)
            ADD_FAILURE() << name_ << " (pid " << processId_
                          << ") was still running when the test let it go; ended it. Started as "
                          << commandLine_.substr(0, 300);
        TerminateProcess(process_, 255);
        WaitForSingleObject(process_, 5000);
        CloseHandle(process_);
    }
    // This comes after the process has been ended, since the threads keep polling while it runs.
    // They write into this object's captured_, so they should stop before it goes.
    for (HANDLE drainer : drainers_) {
        if (drainer) {
            WaitForSingleObject(drainer, 5000);
            CloseHandle(drainer);
        }
    }
}

bool RunningProgram::hasEnded() const {
    // A program that never started, or that finish has already collected, counts as ended.
    return !process_ || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
}

// Leaves process_ open, so a later finish still returns the output and the exit code, 255 for a
// program ended here.
void RunningProgram::end() {
    if (process_ && !hasEnded()) {
        TerminateProcess(process_, 255);
        WaitForSingleObject(process_, 5000);
    }
}

RunResult RunningProgram::finish(DWORD timeoutMs, const std::string& waitingFor) {
    RunResult result;
    // Covers a program that failed to start and a second call to finish: exit code 0xFFFFFFFF and
    // no output.
    if (!process_) {
        result.exitCode = DWORD(-1);
        return result;
    }
    // Cut once and kept, so that the wait, its note and the hang report name the same limit.
    DWORD limitMs = withinTestBudget(timeoutMs);
    {
        // The block ends the note together with the wait; the waits for the drain threads below
        // are not listed under it.
        WaitNote note(name_ + " (pid " + std::to_string(processId_) + ") for " + waitingFor +
                      ", up to " + std::to_string(limitMs) + " ms");
        result.timedOut = WaitForSingleObject(process_, limitMs) != WAIT_OBJECT_0;
    }
    if (result.timedOut) {
        TerminateProcess(process_, 255);
        WaitForSingleObject(process_, 5000);
    }
    // Has to come after the process has ended, or the code would be STILL_ACTIVE. A program ended
    // for its timeout gives 255 here.
    GetExitCodeProcess(process_, &result.exitCode);
    CloseHandle(process_);
    process_ = nullptr;
    // The pipes end when the program and every child holding them have gone.
    for (HANDLE& drainer : drainers_) {
        WaitForSingleObject(drainer, 10000);
        CloseHandle(drainer);
        drainer = nullptr;
    }
    // The drain threads append to captured_ without a lock, so the text is read after the waits
    // above.
    result.out = textModeLines(captured_[0]);
    result.err = textModeLines(captured_[1]);
    if (result.timedOut)
        ADD_FAILURE() << hangReport(result, limitMs, waitingFor);
    return result;
}

namespace {

std::string lastPart(const std::string& text, size_t limit = 1000) {
    if (text.size() <= limit)
        return text;
    // Keeps the end of the text, where a hang's last output is; the dots come on top of the limit.
    return "..." + text.substr(text.size() - limit);
}

} // namespace

std::string RunningProgram::hangReport(const RunResult& result, DWORD limitMs,
                                       const std::string& waitingFor) const {
    std::string report = name_ + " (pid " + std::to_string(processId_) + ") still ran after " +
                         std::to_string(limitMs) + " ms while the test waited for " + waitingFor +
                         "; ended it.";
    // Tells a wait that was cut because the test as a whole ran out of time from one that reached
    // its own limit.
    if (testElapsedMs() >= testBudgetMs())
        report +=
            " The test's budget of " + std::to_string(testBudgetMs() / 1000) + " s was spent.";
    report += "\nStarted as: " + commandLine_.substr(0, 300);
    report += "\nIts standard output so far: " + lastPart(result.out);
    report += "\nIts standard error so far: " + lastPart(result.err);
    if (!vmRecord_.empty()) {
        // The record may hold events of other processes, so they are filtered by this program's
        // id.
        std::vector<VmEvent> own = eventsOf(readVmRecord(vmRecord_), processId_);
        report += "\nIts VM's last events:";
        if (own.empty())
            report += " none";
        // Shows the last five: with 8 events it starts at index 3, with 4 at index 0. The
        // comparison comes first because the unsigned subtraction would wrap for fewer than five.
        for (size_t i = own.size() > 5 ? own.size() - 5 : 0; i < own.size(); ++i)
            report += "\n  " + lastPart(eventText(own[i]), 300);
    }
    return report;
}

RunResult runProgram(const ProgramRun& run, DWORD timeoutMs, const std::string& waitingFor) {
    RunningProgram running(run);
    return running.finish(timeoutMs, waitingFor);
}

// The first fact with the key wins. A missing key and an empty value both give ""; values tells
// them apart by the size of its result.
std::string ProbeReport::value(const std::string& key) const {
    for (const auto& fact : facts)
        if (fact.first == key)
            return fact.second;
    return std::string();
}

std::vector<std::string> ProbeReport::values(const std::string& key) const {
    std::vector<std::string> found;
    for (const auto& fact : facts)
        if (fact.first == key)
            found.push_back(fact.second);
    return found;
}

namespace {

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each escape is consumed as a pair, so a doubled backslash followed by n gives a
        // backslash and an n, not a line break. A single backslash at the very end is kept.
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// Lines without '=' are skipped, and the first '=' splits, so a value may contain more of them.
// Unescaping comes after the split into lines; a line break inside a value therefore does not cut
// it in two.
ProbeReport probeReport(const RunResult& result) {
    ProbeReport report;
    report.exitCode = result.exitCode;
    size_t start = 0;
    while (start < result.out.size()) {
        size_t end = result.out.find('\n', start);
        if (end == std::string::npos)
            end = result.out.size();
        std::string line = result.out.substr(start, end - start);
        size_t equals = line.find('=');
        if (equals != std::string::npos)
            report.facts.emplace_back(line.substr(0, equals), unescape(line.substr(equals + 1)));
        start = end + 1;
    }
    return report;
}

ProbeReport runProbe(const std::vector<std::string>& args) {
    ProgramRun run;
    run.program = binDirectory() + "\\winprobe.exe";
    run.args = args;
    // The first two arguments name the request in the wait note and in a hang report.
    std::string asked = args.empty() ? "" : args[0] + (args.size() > 1 ? " " + args[1] : "");
    return probeReport(runProgram(run, 60000, "its report (" + asked + ")"));
}

ProbeReport probeBox(DWORD processId, const std::string& press) {
    std::vector<std::string> args = {"box", std::to_string(processId)};
    if (!press.empty())
        args.push_back("press=" + press);
    return runProbe(args);
}

BoxedRun runAnsweringBox(const ProgramRun& run) {
    BoxedRun outcome;
    RunningProgram program(run);
    // The probe has to run before finish, which waits for the program to end and then closes its
    // handle. If the program did not start, box keeps its defaults and result carries the failure
    // code.
    if (program.started())
        outcome.box = probeBox(program.processId());
    outcome.result = program.finish();
    return outcome;
}

std::string expand(std::string text,
                   const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& value : values) {
        std::string key = "{" + value.first + "}";
        // The search goes on behind the inserted text, so a value that contains its own key does
        // not loop: with dir set to a{dir}, x{dir} becomes xa{dir}. Later pairs do search text
        // inserted by earlier ones, so their order matters.
        for (size_t at = text.find(key); at != std::string::npos;
             at = text.find(key, at + value.second.size()))
            text.replace(at, key.size(), value.second);
    }
    return text;
}

std::vector<std::string> expand(const std::vector<std::string>& texts,
                                const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::string> expanded;
    for (const std::string& text : texts)
        expanded.push_back(expand(text, values));
    return expanded;
}

bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD intervalMs) {
    timeoutMs = withinTestBudget(timeoutMs);
    WaitNote note("a condition the test polls for, up to " + std::to_string(timeoutMs) + " ms");
    // The condition is tested before the time, so it is tried at least once even when no budget is
    // left. The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
    // is 32 ms.
    for (DWORD start = GetTickCount();; Sleep(intervalMs)) {
        if (done())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
    }
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string systemText(DWORD error) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer to memory of its own in text, hence the
    // cast of its address and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1
    // alone, as no arguments are passed. A code without a message gives "".
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                  reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length > 0 && text ? text : "";
    if (text)
        LocalFree(text);
    return result;
}

EnvironmentGuard::EnvironmentGuard(
    const std::vector<std::pair<const char*, const char*>>& settings) {
    for (const auto& setting : settings) {
        char value[32768];
        DWORD length = GetEnvironmentVariableA(setting.first, value, sizeof value);
        saved_.emplace_back(setting.first, std::make_pair(length > 0, std::string(value, length)));
        // A null value removes the variable for the guard's lifetime.
        SetEnvironmentVariableA(setting.first, setting.second);
    }
}

EnvironmentGuard::~EnvironmentGuard() {
    // Undone in reverse, so a variable listed twice gets back the value it had before the first
    // change.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
        SetEnvironmentVariableA(it->first.c_str(),
                                it->second.first ? it->second.second.c_str() : nullptr);
}

// Copies the strings, so the result does not depend on how long the array lives.
std::vector<std::string> entriesOf(const StringArray& array) {
    return std::vector<std::string>(array.data, array.data + array.count);
}

std::string bracketed(const StringArray& array) {
    std::string list;
    // The brackets keep empty entries and blanks visible: a, "b c" and "" give [a][b c][].
    for (const std::string& entry : entriesOf(array))
        list += "[" + entry + "]";
    return list;
}

std::string textOrNone(const char* t) {
    return t ? std::string(t) : "<none>";
}
