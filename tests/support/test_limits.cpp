/*
 * Holds the running test's clock and budget, the notes of what the bench waits for, and handles to
 * the programs the test started. One mutex guards this state, as the watchdog reads it while the
 * test changes it. A test begins with forgetStartedPrograms and startTestBudget; at its end
 * endProgramsLeftRunning must come before forgetStartedPrograms, because it works through the
 * handles that the latter closes. Descendants that were never noted are found by walking the
 * system's process list from parent to child.
 */
#include "test_limits.h"

#include <tlhelp32.h>

#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

// The test's thread and the test program's watchdog both use what follows.
std::mutex guard;
DWORD testStart = 0;
DWORD budget = defaultTestBudgetMs;
std::vector<std::string> waits; // "" where a note has ended

struct StartedProgram {
    // Owned by the list from noteStartedProgram until forgetStartedPrograms closes it.
    HANDLE process;
    DWORD pid;
    std::string commandLine;
};
std::vector<StartedProgram> startedPrograms;

// A program left running, found at the end of a test.
struct LeftRunning {
    HANDLE process;
    // True if the handle was opened by addDescendants and whoever receives the entry must close
    // it; false if it belongs to startedPrograms.
    bool ownHandle;
    std::string account;
};

std::string shortened(const std::string& text, size_t limit = 300) {
    if (text.size() <= limit)
        return text;
    // A text of 450 characters becomes its first 300 followed by "...(450 characters)".
    return text.substr(0, limit) + "...(" + std::to_string(text.size()) + " characters)";
}

std::string imagePath(HANDLE process) {
    char path[MAX_PATH * 4];
    DWORD size = sizeof path;
    if (!QueryFullProcessImageNameA(process, 0, path, &size))
        return std::string();
    return std::string(path, size);
}

// Wine's desktop, services and console hosts serve every program of the
// prefix, whoever started them: they are never ended here.
bool isWineProgram(const std::string& image) {
    char windows[MAX_PATH];
    UINT length = GetWindowsDirectoryA(windows, sizeof windows);
    // The backslash test keeps a longer sibling name out: with "C:\windows", the path
    // "C:\windows2\a.exe" has '2' at index 10 and does not match.
    return length > 0 && image.size() > length && image[length] == '\\' &&
           _strnicmp(image.c_str(), windows, length) == 0;
}

bool stillRuns(HANDLE process) {
    return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

struct ProcessEntry {
    DWORD pid;
    DWORD parent;
};

std::vector<ProcessEntry> processList() {
    std::vector<ProcessEntry> list;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return list;
    PROCESSENTRY32 entry = {};
    // Process32First fails unless the structure's size is filled in.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        list.push_back(ProcessEntry{entry.th32ProcessID, entry.th32ParentProcessID});
    CloseHandle(snapshot);
    return list;
}

// The processes below the given parents (named by their ids), to any
// depth, that still run and are none of Wine's. A parent's id is not reused
// while its handle is kept.
void addDescendants(std::map<DWORD, std::string> parents, const std::set<DWORD>& known,
                    std::vector<LeftRunning>& left) {
    std::vector<ProcessEntry> list = processList();
    // The list need not name a parent before its child, so passes over it repeat until one adds
    // nobody. A grandchild listed ahead of its parent is found on the second pass.
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcessEntry& entry : list) {
            if (!parents.count(entry.parent) || parents.count(entry.pid) ||
                entry.pid == GetCurrentProcessId())
                continue;
            grew = true;
            HANDLE process =
                OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE,
                            FALSE, entry.pid);
            std::string image = process ? imagePath(process) : std::string();
            // Entered before the checks below, so that the children of a process that cannot be
            // opened, or that is one of Wine's, are still followed.
            parents[entry.pid] = fileNameOf(image) + " (pid " + std::to_string(entry.pid) + ")";
            if (!process)
                continue;
            if (known.count(entry.pid) || isWineProgram(image) || !stillRuns(process)) {
                CloseHandle(process);
                continue;
            }
            left.push_back(LeftRunning{process, true,
                                       fileNameOf(image) + " (pid " + std::to_string(entry.pid) +
                                           ", " + image + "), started by " +
                                           parents[entry.parent]});
        }
    }
}

} // namespace

void startTestBudget() {
    std::lock_guard<std::mutex> hold(guard);
    testStart = GetTickCount();
    budget = defaultTestBudgetMs;
    waits.clear();
}

void setTestBudget(DWORD budgetMs) {
    std::lock_guard<std::mutex> hold(guard);
    budget = budgetMs;
}

DWORD testBudgetMs() {
    std::lock_guard<std::mutex> hold(guard);
    return budget;
}

DWORD testElapsedMs() {
    std::lock_guard<std::mutex> hold(guard);
    // Unsigned subtraction stays right when the tick count wraps around to 0.
    return GetTickCount() - testStart;
}

// With a budget of 100000 ms and 95000 ms gone, a limit of 30000 becomes 5000; once the budget is
// spent it becomes 0. The mutex is not held here, since the two getters lock it themselves and it
// is not recursive.
DWORD withinTestBudget(DWORD limitMs) {
    DWORD elapsed = testElapsedMs();
    DWORD left = elapsed < testBudgetMs() ? testBudgetMs() - elapsed : 0;
    return limitMs < left ? limitMs : left;
}

WaitNote::WaitNote(const std::string& what) {
    std::lock_guard<std::mutex> hold(guard);
    // The note is known by its position, so entries before a live note must never be erased, only
    // blanked.
    index_ = waits.size();
    waits.push_back(what);
}

WaitNote::~WaitNote() {
    std::lock_guard<std::mutex> hold(guard);
    // startTestBudget may have emptied the list while this note lived.
    if (index_ < waits.size())
        waits[index_].clear();
    // Blank entries go only from the end. If note 0 ends before note 1, its slot stays blank until
    // note 1 ends, and then both are dropped.
    while (!waits.empty() && waits.back().empty())
        waits.pop_back();
}

std::string currentWaits() {
    std::lock_guard<std::mutex> hold(guard);
    std::string text;
    for (const std::string& wait : waits)
        if (!wait.empty())
            text += wait + "\n";
    return text;
}

// Takes over the handle: the caller passes one it will not close itself.
void noteStartedProgram(HANDLE process, DWORD pid, const std::string& commandLine) {
    std::lock_guard<std::mutex> hold(guard);
    startedPrograms.push_back(StartedProgram{process, pid, commandLine});
}

void forgetStartedPrograms() {
    std::lock_guard<std::mutex> hold(guard);
    for (const StartedProgram& program : startedPrograms)
        CloseHandle(program.process);
    startedPrograms.clear();
}

std::string endProgramsLeftRunning() {
    std::vector<StartedProgram> started;
    {
        // Only the copying is done under the lock, because the waits below can take 5 seconds for
        // each program and would block the other thread.
        std::lock_guard<std::mutex> hold(guard);
        started = startedPrograms;
    }
    std::vector<LeftRunning> left;
    // The test process is itself a parent, so a child it started without noting it is found as
    // well.
    std::map<DWORD, std::string> parents = {{GetCurrentProcessId(), "the test"}};
    std::set<DWORD> known;
    for (const StartedProgram& program : started) {
        std::string name =
            fileNameOf(imagePath(program.process)) + " (pid " + std::to_string(program.pid) + ")";
        parents[program.pid] = name;
        known.insert(program.pid);
        if (stillRuns(program.process))
            left.push_back(LeftRunning{program.process, false,
                                       name + ", started as " + shortened(program.commandLine)});
    }
    addDescendants(parents, known, left);

    std::string text;
    // All are told to end before any is waited for, so that they shut down side by side.
    for (const LeftRunning& program : left)
        TerminateProcess(program.process, 255);
    for (const LeftRunning& program : left) {
        bool ended = WaitForSingleObject(program.process, 5000) == WAIT_OBJECT_0;
        text += program.account + (ended ? ": ended" : ": could not be ended") + "\n";
        if (program.ownHandle)
            CloseHandle(program.process);
    }
    return text;
}

bool waitForProgramsStartedBy(DWORD pid, DWORD timeoutMs) {
    timeoutMs = withinTestBudget(timeoutMs);
    WaitNote note("the programs that process " + std::to_string(pid) + " started to end, up to " +
                  std::to_string(timeoutMs) + " ms");
    for (DWORD start = GetTickCount();; Sleep(20)) {
        std::vector<LeftRunning> running;
        // Each round takes a new process list, as a descendant may start another one and then end.
        // The handles are needed only to see who still runs and are closed at once.
        addDescendants({{pid, "process " + std::to_string(pid)}}, {}, running);
        for (const LeftRunning& program : running)
            CloseHandle(program.process);
        if (running.empty())
            return true;
        // The check comes after a look at the processes, so even a limit of 0 gets one look.
        if (GetTickCount() - start > timeoutMs)
            return false;
    }
}

// Accepts both kinds of slash; a path without either is returned whole, and one that ends in a
// slash gives "".
std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
