// The limits of the test bench: each test's time budget, what the bench is
// waiting for, and the programs a test started. Nothing a test starts may
// keep it waiting past its budget or outlive it without being named.
#pragma once

#include "win.h"

#include <string>

// A test's budget, well inside ctest's limit for it: every wait of the bench
// ends when the budget is spent at the latest, so that a program that hangs
// is ended and named by the bench instead of the whole test killed by ctest.
const DWORD defaultTestBudgetMs = 100000;

// The test program's main starts the clock of each test.
void startTestBudget();
// A test that runs longer by design sets its own budget, counted from its start.
void setTestBudget(DWORD budgetMs);
DWORD testBudgetMs();
DWORD testElapsedMs();
// A wait's limit, cut to what is left of the budget.
DWORD withinTestBudget(DWORD limitMs);

// While it lives, says what the bench is waiting for.
class WaitNote {
  public:
    explicit WaitNote(const std::string& what);
    ~WaitNote();
    WaitNote(const WaitNote&) = delete;
    WaitNote& operator=(const WaitNote&) = delete;

  private:
    size_t index_;
};

// The waits in progress, one a line; "" when the bench waits for nothing.
std::string currentWaits();

// Every program a test starts is noted (its handle is kept, so that its
// process id is not taken by another process before the test ends).
void noteStartedProgram(HANDLE process, DWORD pid, const std::string& commandLine);
void forgetStartedPrograms();

// Ends the programs the current test started that still run, and every
// process that this test process or those programs started in turn (Wine's
// own programs aside, which serve every test of the prefix); says which, one
// a line, or "" when none was left.
std::string endProgramsLeftRunning();

// Waits, at most timeoutMs and within the test's budget, until the
// processes that the program of that id started, to any depth and Wine's own
// aside, have ended (a launcher's replacement after a restart, say); whether
// they have. The program must be one the test started.
bool waitForProgramsStartedBy(DWORD pid, DWORD timeoutMs = 30000);

// The file name of a program's path.
std::string fileNameOf(const std::string& path);
