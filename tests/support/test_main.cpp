// The test programs' main. ctest judges a test by its process's exit code, so
// faults would pass unseen: code under test that ends the process with 0
// before the test's assertions ran, a test of the shared prefix that leaves
// the launchers' registry keys changed behind it (the shared prefix's
// registry is only read; the registry tests have a prefix of their own), and
// a program that a test left running. A test that hangs would be killed by
// ctest without a word; it fails here, named, before ctest's limit.
#include "registry_snapshot.h"
#include "test_limits.h"
#include "test_progress.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// Past its budget, a test has this long to end before its process is ended.
const DWORD watchdogGraceMs = 12000;

volatile bool testRunning = false;
volatile bool testsOver = false;
bool registryChanged = false;
std::mutex currentTestGuard;
std::string currentTest;

class EndOfTestGuards : public testing::EmptyTestEventListener {
  public:
    explicit EndOfTestGuards(bool watchRegistry) : watchRegistry_(watchRegistry) {}

  private:
    void OnTestStart(const testing::TestInfo& test) override {
        if (watchRegistry_)
            before_ = launcherRegistrySnapshot();
        {
            std::lock_guard<std::mutex> hold(currentTestGuard);
            currentTest = std::string(test.test_suite_name()) + "." + test.name();
        }
        progressTestStarted(std::string(test.test_suite_name()) + "." + test.name());
        forgetStartedPrograms();
        startTestBudget();
        testRunning = true;
    }
    // The end of a test reaches the listeners in reverse order: this runs
    // before the result printer's, and its failures count for the test.
    void OnTestEnd(const testing::TestInfo& test) override {
        testRunning = false;
        progressTestEnded();
        std::string left = endProgramsLeftRunning();
        if (!left.empty())
            ADD_FAILURE() << "programs the test started were still running at its end:\n" << left;
        forgetStartedPrograms();
        endTestDirectory(!test.result()->Failed());
        if (!watchRegistry_)
            return;
        std::string after = launcherRegistrySnapshot();
        if (after == before_)
            return;
        registryChanged = true;
        fprintf(stderr,
                "FAILED: %s.%s changed the launchers' keys in the shared registry\n"
                "before:\n%safter:\n%s",
                test.test_suite_name(), test.name(), before_.c_str(), after.c_str());
    }

    bool watchRegistry_;
    std::string before_;
};

void failEarlyExit() {
    if (!testRunning)
        return;
    fprintf(stderr, "\nFAILED: the code under test ended the process before the test finished\n");
    fflush(stderr);
    progressTestEnded();
    _exit(1);
}

// A test stuck past its budget (in a wait of its own, or in code under test
// that runs in this process) is reported with what it waited for and the
// programs it left running, and its process ends.
DWORD WINAPI watchdog(void*) {
    for (; !testsOver; Sleep(250)) {
        if (!testRunning || testElapsedMs() < testBudgetMs() + watchdogGraceMs)
            continue;
        std::string name;
        {
            std::lock_guard<std::mutex> hold(currentTestGuard);
            name = currentTest;
        }
        std::string waits = currentWaits();
        fprintf(stderr, "\nFAILED: %s still ran %.1f s after its start (its budget is %.1f s).\n%s",
                name.c_str(), testElapsedMs() / 1000.0, testBudgetMs() / 1000.0,
                waits.empty()
                    ? "The test bench waited for nothing: the test's own code is stuck in this "
                      "process.\n"
                    : ("The test bench waited for:\n" + waits).c_str());
        std::string left = endProgramsLeftRunning();
        if (!left.empty())
            fprintf(stderr, "Programs it started that were still running:\n%s", left.c_str());
        fflush(stderr);
        progressTestEnded();
        _exit(1);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    HANDLE watchdogThread = nullptr;
    testing::InitGoogleTest(&argc, argv);
    // A death test's child is meant to end early; its parent judges it.
    if (GTEST_FLAG_GET(internal_run_death_test).empty()) {
#ifdef TAVI_WATCH_SHARED_REGISTRY
        bool watchRegistry = true;
#else
        bool watchRegistry = false;
#endif
        testing::UnitTest::GetInstance()->listeners().Append(new EndOfTestGuards(watchRegistry));
        atexit(failEarlyExit);
        watchdogThread = CreateThread(nullptr, 0, watchdog, nullptr, 0, nullptr);
    }
    int result = RUN_ALL_TESTS();
    // No thread of the bench is left to the process's end.
    testsOver = true;
    if (watchdogThread) {
        WaitForSingleObject(watchdogThread, 2000);
        CloseHandle(watchdogThread);
    }
    return registryChanged ? 1 : result;
}
