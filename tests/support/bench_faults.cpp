// Tests that go wrong in the ways a test of the launchers can go wrong, for
// the test bench's own test (tests/system/test_bench_test.cpp): each must end
// within seconds, failing, with the program or the wait at fault named and
// every program it started ended. ctest never runs them itself.
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// A program that would outlive any test.
ProgramRun sleeper() {
    ProgramRun run;
    run.program = binDirectory() + "\\winprobe.exe";
    run.args = {"sleep", "600000"};
    return run;
}

// What passes must pass: a program waited for, and one that used the desktop
// (which may start Wine's desktop process, a child of no concern).
TEST(BenchFault, None) {
    EXPECT_EQ(runProbe({"box", "1", "timeout=300"}).exitCode, 2u);
    ProgramRun quick = sleeper();
    quick.args = {"sleep", "100"};
    EXPECT_EQ(runProgram(quick).exitCode, 0u);
}

TEST(BenchFault, ProgramOutlivesItsWait) {
    RunningProgram program(sleeper());
    program.finish(300, "the end of a sleeper");
}

TEST(BenchFault, ProgramOutlivesTheBudget) {
    setTestBudget(1000);
    RunningProgram program(sleeper());
    program.finish(600000, "the end of a sleeper");
}

TEST(BenchFault, ProgramLetGo) {
    RunningProgram program(sleeper());
}

TEST(BenchFault, ProgramLeftRunning) {
    new RunningProgram(sleeper()); // never finished, never destroyed
}

// start.exe starts the sleeper and ends at once.
TEST(BenchFault, ProgramStartedByAProgram) {
    ProgramRun start;
    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof system);
    start.program = std::string(system) + "\\start.exe";
    start.args = sleeper().args;
    start.args.insert(start.args.begin(), sleeper().program);
    EXPECT_EQ(runProgram(start).exitCode, 0u);
}

// A test's directory goes with it when it passed and stays when it failed.
TEST(BenchFault, PassesInItsDirectory) {
    EXPECT_TRUE(writeFile(freshTestDirectory() + "\\left.txt", "a passed test's file"));
}

TEST(BenchFault, FailsInItsDirectory) {
    EXPECT_TRUE(writeFile(freshTestDirectory() + "\\left.txt", "a failed test's file"));
    ADD_FAILURE() << "failing on purpose";
}

TEST(BenchFault, StuckInItsOwnCode) {
    setTestBudget(500);
    RunningProgram program(sleeper());
    Sleep(INFINITE);
}

} // namespace
