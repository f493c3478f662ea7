// The test bench cannot hang: a test whose program outlives its wait, its
// budget or the test itself, and a test stuck in its own code, each end
// within seconds as a failure naming what it waited for and the programs it
// started, and none of those programs is left running.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs bench_faults.exe once per case, as a child process with a filter that picks a single test,
// so that a failure expected inside it does not fail this program. The child's exit code, its
// running time and the order of the phrases in its output are checked first. The process ids are
// then read back out of that same output, and each one is looked up to see that the sleeper it
// names is gone.
struct BenchFaultCase {
    const char* name;
    DWORD exitCode;
    std::vector<std::string> says; // in this order
    DWORD withinMs;
};

class BenchFaultRun : public testing::TestWithParam<BenchFaultCase> {};

// The process ids that the run names as "winprobe.exe (pid <n>".
std::vector<DWORD> namedSleepers(const std::string& text) {
    std::vector<DWORD> pids;
    const std::string mark = "winprobe.exe (pid ";
    // The number is read up to the first character that is no digit, so "winprobe.exe (pid 1234)"
    // gives 1234. A process named twice is listed twice, which merely repeats its check.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
        pids.push_back(strtoul(text.c_str() + at + mark.size(), nullptr, 10));
    return pids;
}

// A process that cannot be opened counts as ended. Opening it is not proof that it runs, because
// an ended process can still be opened while someone holds a handle to it; the wait of 0 ms
// decides, as it times out only for a running one.
bool stillRuns(DWORD pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process)
        return false;
    bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

TEST_P(BenchFaultRun, EndsSoonNamingTheProgram) {
    const BenchFaultCase& c = GetParam();
    ProgramRun run;
    run.program = binDirectory() + "\\bench_faults.exe";
    run.args = {std::string("--gtest_filter=BenchFault.") + c.name};
    DWORD start = GetTickCount();
    // The limit lies above the largest withinMs of 30000, so a child that is merely slow still
    // finishes and is reported with its output.
    RunResult result = runProgram(run, 60000);
    // Unsigned subtraction keeps the result right even when the tick count wraps to zero during
    // the run.
    DWORD took = GetTickCount() - start;
    std::string text = result.out + result.err;
    EXPECT_EQ(result.exitCode, c.exitCode) << text;
    EXPECT_LT(took, c.withinMs) << text;
    size_t at = 0;
    for (const std::string& said : c.says) {
        // The search goes on from the last match, so the same phrase at an earlier place does not
        // count. Standard error follows standard output in the text, and the order is judged
        // across both.
        at = text.find(said, at);
        EXPECT_NE(at, std::string::npos) << "no \"" << said << "\" in order in:\n" << text;
        // With at left at npos the remaining phrases could not be found either, and would only add
        // failures that say nothing new.
        if (at == std::string::npos)
            break;
    }
    for (DWORD pid : namedSleepers(text))
        EXPECT_FALSE(stillRuns(pid)) << "winprobe.exe " << pid << " was left running";
    EXPECT_EQ(text.find("explorer.exe"), std::string::npos) << "Wine's desktop was named";
}

// None is the counter-check: a test without a fault must pass with code 0, so the bench does not
// simply fail whatever it runs. Process ids change from run to run, so the phrases are split
// around them.
INSTANTIATE_TEST_SUITE_P(
    Cases, BenchFaultRun,
    testing::Values(
        BenchFaultCase{"None", 0, {"[       OK ] BenchFault.None"}, 20000},
        BenchFaultCase{"ProgramOutlivesItsWait",
                       1,
                       {"winprobe.exe (pid ",
                        ") still ran after 300 ms while the test waited for the end of a "
                        "sleeper; ended it.",
                        "Started as: ", "winprobe.exe sleep 600000"},
                       20000},
        BenchFaultCase{"ProgramOutlivesTheBudget",
                       1,
                       {"winprobe.exe (pid ", "while the test waited for the end of a sleeper",
                        "The test's budget of 1 s was spent."},
                       20000},
        BenchFaultCase{"ProgramLetGo",
                       1,
                       {"winprobe.exe (pid ", ") was still running when the test let it go"},
                       20000},
        BenchFaultCase{"ProgramLeftRunning",
                       1,
                       {"programs the test started were still running at its end:",
                        "winprobe.exe (pid ", "), started as ", "sleep 600000: ended"},
                       20000},
        BenchFaultCase{"ProgramStartedByAProgram",
                       1,
                       {"programs the test started were still running at its end:",
                        "winprobe.exe (pid ", "), started by start.exe (pid ", "): ended"},
                       20000},
        BenchFaultCase{"StuckInItsOwnCode",
                       1,
                       {"FAILED: BenchFault.StuckInItsOwnCode still ran ",
                        "The test bench waited for nothing: the test's own code is stuck",
                        "Programs it started that were still running:", "winprobe.exe (pid ",
                        ": ended"},
                       30000}),
    [](const testing::TestParamInfo<BenchFaultCase>& info) { return info.param.name; });

} // namespace
