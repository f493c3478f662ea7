// A thousand hand-offs in a row to one running IDE: every file arrives once
// and in order, and the IDE's launcher holds no more handles, windows or
// threads at the end than after the first hand-off.
#include "desktop_support.h"
#include "test_progress.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// TAVI_SOAK_HAND_OFFS makes a shorter soak for trying it out.
int handOffCount() {
    const char* count = getenv("TAVI_SOAK_HAND_OFFS");
    return count && atoi(count) > 0 ? atoi(count) : 1000;
}

// What the IDE's process holds, as far as another process can count it.
struct Holdings {
    DWORD reportedHandles = 0; // GetProcessHandleCount
    DWORD handles = 0;         // handle values that can be duplicated
    DWORD windows = 0;         // its windows, child windows among them
    DWORD threads = 0;
};

// Wine answers GetProcessHandleCount with 0 for every process; a handle
// exists where DuplicateHandle can copy it. Handle values are multiples of
// four and given out lowest first, so a long run of misses ends the table.
DWORD duplicableHandles(HANDLE process) {
    DWORD count = 0;
    DWORD misses = 0;
    for (ULONG_PTR value = 4; misses < 4096; value += 4) {
        HANDLE copy = nullptr;
        if (DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0,
                            FALSE, DUPLICATE_SAME_ACCESS)) {
            CloseHandle(copy);
            ++count;
            misses = 0;
        } else {
            ++misses;
        }
    }
    return count;
}

struct WindowCount {
    DWORD pid;
    DWORD count;
};

BOOL CALLBACK countChild(HWND, LPARAM context) {
    ++reinterpret_cast<WindowCount*>(context)->count;
    return TRUE;
}

BOOL CALLBACK countOwnWindows(HWND window, LPARAM context) {
    auto* windows = reinterpret_cast<WindowCount*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == windows->pid) {
        ++windows->count;
        EnumChildWindows(window, countChild, context);
    }
    return TRUE;
}

DWORD threadsOf(DWORD pid) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    DWORD count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == pid)
            ++count;
    CloseHandle(snapshot);
    return count;
}

Holdings holdingsOf(HANDLE process, DWORD pid) {
    Holdings holdings;
    GetProcessHandleCount(process, &holdings.reportedHandles);
    holdings.handles = duplicableHandles(process);
    WindowCount windows = {pid, 0};
    EnumWindows(countOwnWindows, reinterpret_cast<LPARAM>(&windows));
    holdings.windows = windows.count;
    holdings.threads = threadsOf(pid);
    return holdings;
}

void printHoldings(const char* when, const Holdings& holdings) {
    printf("[ figures ] %s: GetProcessHandleCount %lu, duplicable handles %lu, windows %lu, "
           "threads %lu\n",
           when, holdings.reportedHandles, holdings.handles, holdings.windows, holdings.threads);
    fflush(stdout);
}

// Once the IDE ran that many commands and its conversations have closed (the
// launcher that handed off waits for the terminate's answer, so the last
// conversation window goes a moment after the command).
Holdings holdingsOnceRun(const Desktop& desktop, HANDLE process, DWORD pid, size_t commands) {
    waitForRecord(
        desktop,
        [&](const std::vector<VmEvent>& events) {
            return commandsRun(events, pid).size() >= commands;
        },
        60000);
    Sleep(500);
    return holdingsOf(process, pid);
}

// The references to a global atom that nobody holds any more: a DDE partner
// that does not delete the atoms it was given leaks one per conversation.
// Counting them deletes them.
int atomReferencesLeft(const char* name) {
    int count = 0;
    for (ATOM atom = GlobalFindAtomA(name); atom && count < 100000; atom = GlobalFindAtomA(name)) {
        GlobalDeleteAtom(atom);
        ++count;
    }
    return count;
}

TEST(HandOffSoak, AThousandFilesOneAfterTheOther) {
    // Within ctest's limit for the soak.
    setTestBudget(560000);
    const int handOffs = handOffCount();
    int atomsBefore = atomReferencesLeft("taviW") + atomReferencesLeft("System");
    Desktop desktop = makeDesktop();
    std::vector<std::string> expected;
    for (int i = 0; i < handOffs; ++i) {
        std::string name = "file" + std::to_string(i) + ".java";
        writeFile(desktop.start + "\\" + name, "class F" + std::to_string(i) + " {}\n");
        expected.push_back(openCommand(desktop.start + "\\" + name));
    }
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_DUP_HANDLE, FALSE, ide.pid());
    ASSERT_TRUE(process != nullptr) << GetLastError();

    std::vector<DWORD> launchMs;
    int failures = 0;
    Holdings afterFirst;
    DWORD start = GetTickCount();
    for (int i = 0; i < handOffs && failures < 10; ++i) {
        DWORD launchStart = GetTickCount();
        RunResult result = runProgram(
            desktopRun(desktop, "tavi.exe", {"file" + std::to_string(i) + ".java"}), 60000);
        launchMs.push_back(GetTickCount() - launchStart);
        if (result.exitCode != 0 || result.timedOut) {
            ++failures;
            ADD_FAILURE() << "hand-off " << i << ": exit code " << result.exitCode
                          << (result.timedOut ? " (hung)" : "") << "\n"
                          << result.out << result.err;
        }
        if (i == 0) {
            DWORD pause = GetTickCount();
            afterFirst = holdingsOnceRun(desktop, process, ide.pid(), 1);
            printHoldings("after the first hand-off", afterFirst);
            start += GetTickCount() - pause;
        }
        if ((i + 1) % 25 == 0)
            reportProgress(std::to_string(i + 1) + " of " + std::to_string(handOffs) +
                           " hand-offs");
    }
    DWORD totalMs = GetTickCount() - start;
    Holdings atTheEnd = holdingsOnceRun(desktop, process, ide.pid(), expected.size());
    printHoldings("after the last hand-off", atTheEnd);

    std::vector<DWORD> sorted = launchMs;
    std::sort(sorted.begin(), sorted.end());
    printf("[ figures ] %zu hand-offs in %lu ms: %.1f ms each; launch median %lu ms, "
           "fastest %lu ms, slowest %lu ms\n",
           launchMs.size(), totalMs, launchMs.empty() ? 0.0 : double(totalMs) / launchMs.size(),
           sorted.empty() ? 0 : sorted[sorted.size() / 2], sorted.empty() ? 0 : sorted.front(),
           sorted.empty() ? 0 : sorted.back());
    fflush(stdout);

    std::vector<std::string> received = commandsRun(desktop.record(), ide.pid());
    printf("[ figures ] commands received: %zu of %zu\n", received.size(), expected.size());
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "the commands differ from the files handed off";
    for (size_t i = 0; i < std::min(received.size(), expected.size()); ++i) {
        if (received[i] != expected[i]) {
            ADD_FAILURE() << "first difference at " << i << ": " << received[i] << " instead of "
                          << expected[i];
            break;
        }
    }

    EXPECT_EQ(atTheEnd.handles, afterFirst.handles) << "handles leaked in the IDE's launcher";
    EXPECT_EQ(atTheEnd.windows, afterFirst.windows) << "windows leaked in the IDE's launcher";
    EXPECT_EQ(atTheEnd.threads, afterFirst.threads) << "threads left in the IDE's launcher";
    if (afterFirst.reportedHandles != 0 || atTheEnd.reportedHandles != 0) {
        EXPECT_EQ(atTheEnd.reportedHandles, afterFirst.reportedHandles);
    }
    CloseHandle(process);

    RunResult ended = ide.stop();
    EXPECT_EQ(ended.exitCode, 0u) << ended.out << ended.err;
    EXPECT_EQ(ended.err, "");
    int atomsAfter[2] = {atomReferencesLeft("taviW"), atomReferencesLeft("System")};
    printf("[ figures ] global atom references left: taviW %d, System %d (%d before the IDE)\n",
           atomsAfter[0], atomsAfter[1], atomsBefore);
    EXPECT_EQ(atomsAfter[0] + atomsAfter[1], 0) << "the DDE conversations leaked global atoms";
}

} // namespace
