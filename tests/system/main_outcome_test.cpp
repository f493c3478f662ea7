// How main ends, in each of the three programs: by returning, by throwing a
// Java exception, or by ending the process; the exit code, the stack trace on
// standard error, and DestroyJavaVM still waiting for the program's threads.
#include "installation.h"
#include "test_support.h"
#include "vm_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Program {
    const char* name;
    const char* exe;
    const char* conf;
    const char* mainClass; // dot form, as a stack trace names it
};

const Program programs[] = {
    {"tavi", "tavi.exe", "tavi.conf", "ferrant.ideimpl.IdeMain"},
    {"taviw", "taviw.exe", "tavi.conf", "ferrant.ideimpl.IdeMain"},
    {"kaln", "kaln.exe", "kaln.conf", "ferrant.compiler.Main"},
};

struct Launch {
    Installation installation;
    ProgramRun run;
    std::vector<VmEvent> record() const { return readVmRecord(installation.record); }
};

// The program beside its configuration; standin holds stand-in settings.
Launch makeLaunch(const Program& program, const std::string& standin) {
    Launch launch;
    launch.installation = makeInstallation();
    writeFile(launch.installation.bin + "\\" + program.conf,
              "SetJavaHome " + launch.installation.jdk + "\r\nSetJavaVM client\r\nSetMainClass " +
                  program.mainClass + "\r\n");
    launch.run = launcherRun(launch.installation, program.exe, {"a.java"});
    launch.run.setEnv = {{"PATH", fixedPath}, {"TAVI_STANDIN", standin}};
    return launch;
}

// The events of main's end and the VM's, in order.
std::vector<std::string> endEvents(const std::vector<VmEvent>& events) {
    std::vector<std::string> names;
    for (const VmEvent& event : events)
        if (event.name == "returned" || event.name == "threw" || event.name == "exit" ||
            event.name.rfind("Exception", 0) == 0 || event.name == "DestroyJavaVM" ||
            event.name == "destroyed")
            names.push_back(event.name);
    return names;
}

struct Outcome {
    const char* name;
    std::string standin;
    DWORD exitCode;
    std::string err; // {main}: the main class
    std::vector<std::string> events;
};

const std::vector<std::string> returnedAndDestroyed = {"returned", "ExceptionCheck",
                                                       "DestroyJavaVM", "destroyed"};
const std::vector<std::string> threwAndDestroyed = {
    "threw", "ExceptionCheck", "ExceptionDescribe", "ExceptionClear", "DestroyJavaVM", "destroyed"};

const Outcome outcomes[] = {
    {"returns", "", 0, "", returnedAndDestroyed},
    // A Java launcher's answer to an uncaught exception: its stack trace, then 1.
    {"throws", "main-throw=java.lang.OutOfMemoryError: Java heap space", 1,
     "Exception in thread \"main\" java.lang.OutOfMemoryError: Java heap space\n"
     "\tat {main}.main(stand-in VM)\n",
     threwAndDestroyed},
    {"throws_without_message", "main-throw=java.lang.StackOverflowError", 1,
     "Exception in thread \"main\" java.lang.StackOverflowError\n\tat {main}.main(stand-in VM)\n",
     threwAndDestroyed},
    // System.exit ends the process inside main with its own code.
    {"calls_system_exit", "main-exit=3", 3, "", {"exit"}},
    {"calls_system_exit_0", "main-exit=0", 0, "", {"exit"}},
};

class MainOutcome : public testing::TestWithParam<std::tuple<Program, Outcome>> {};

TEST_P(MainOutcome, GivesTheExitCodeAndTheStackTrace) {
    const Program& program = std::get<0>(GetParam());
    const Outcome& outcome = std::get<1>(GetParam());
    Launch launch = makeLaunch(program, outcome.standin);
    RunResult result = runProgram(launch.run);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, outcome.exitCode) << result.err;
    EXPECT_EQ(result.err, expand(outcome.err, {{"main", program.mainClass}}));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(endEvents(launch.record()), outcome.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, MainOutcome,
                         testing::Combine(testing::ValuesIn(programs), testing::ValuesIn(outcomes)),
                         [](const testing::TestParamInfo<std::tuple<Program, Outcome>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// After main threw, the launcher still waits in DestroyJavaVM for the
// program's other threads, and only then ends with 1.
class ThrowingMain : public testing::TestWithParam<Program> {};

TEST_P(ThrowingMain, StillWaitsForTheOtherThreads) {
    const Program& program = GetParam();
    Launch launch = makeLaunch(program, "");
    std::string stop = launch.installation.root + "\\threads-ended";
    launch.run.setEnv.back().second =
        "main-throw=java.lang.IllegalStateException;destroy-until=" + stop;
    RunningProgram launcher(launch.run);
    ASSERT_TRUE(launcher.started());
    ASSERT_TRUE(
        waitUntil([&] { return firstEvent(launch.record(), "DestroyJavaVM") != nullptr; }, 20000));
    Sleep(300);
    EXPECT_FALSE(launcher.hasEnded()) << "DestroyJavaVM returned while threads still ran";
    EXPECT_FALSE(firstEvent(launch.record(), "destroyed"));
    writeFile(stop, "");
    RunResult result = launcher.finish(20000);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_EQ(result.err, "Exception in thread \"main\" java.lang.IllegalStateException\n\tat " +
                              std::string(program.mainClass) + ".main(stand-in VM)\n");
    EXPECT_EQ(endEvents(launch.record()), threwAndDestroyed);
}

INSTANTIATE_TEST_SUITE_P(Programs, ThrowingMain, testing::ValuesIn(programs),
                         [](const testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
