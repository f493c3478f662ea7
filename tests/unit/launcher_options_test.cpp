// The early options and the saved arguments.
#include "launcher.h"
#include "process_flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the entries up to the null pointer that ends the array. A null array, as freeSavedArgs
// leaves it, counts as no arguments.
std::vector<std::string> saved() {
    std::vector<std::string> entries;
    for (char** entry = savedArgs; entry && *entry; ++entry)
        entries.push_back(*entry);
    return entries;
}

// The early options are removed before the arguments are saved; the launcher
// options and their operands are saved and consumed only afterwards.
TEST(LauncherOptions, EarlyOptionsNeverReachTheSavedArguments) {
    std::vector<std::string> args = {"C:\\ide\\tavi.exe",
                                     "-pid:-1",
                                     "-startingcwd:D:\\work",
                                     "-nomsgbox",
                                     "-conf",
                                     "my.conf",
                                     "-pid:",
                                     "Main.java",
                                     "-startingcwd:"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not grow or be reassigned while argv is
    // in use.
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    LauncherState state;
    scanEarlyOptions(state, int(argv.size()), argv.data());
    // The later "-startingcwd:" names no directory and must not replace the one already found.
    EXPECT_STREQ(state.startingDir, "D:\\work");
    saveArgs(int(argv.size()), argv.data());
    EXPECT_EQ(saved(), (std::vector<std::string>{"C:\\ide\\tavi.exe", "-nomsgbox", "-conf",
                                                 "my.conf", "Main.java"}));

    scanLauncherOptions(state, int(argv.size()), argv.data());
    EXPECT_TRUE(noMessageBox);
    // The relative name is joined to the starting directory, so the early scan has to run first
    // and on the same state.
    EXPECT_STREQ(state.configPath, "D:\\work\\my.conf");
    std::vector<std::string> left(argv.begin(), argv.end());
    // A consumed argument leaves an empty string in its place, so the count and the positions of
    // the others do not change.
    EXPECT_EQ(left, (std::vector<std::string>{"C:\\ide\\tavi.exe", "", "", "", "", "", "",
                                              "Main.java", ""}));
    freeSavedArgs();
    EXPECT_EQ(savedArgs, nullptr);
    // Freeing again when nothing is saved must do no harm.
    freeSavedArgs();
}

} // namespace

// "-pid:" waits for the last named process, at most a minute; no wait at all
// without one or for -1.
struct ProcessWaitCase {
    const char* name;
    std::vector<std::string> args;
    // The process id and the timeout in milliseconds of each expected call, in order.
    std::vector<std::pair<long, unsigned long>> waits;
};

// Global so that the lambda set as processWaiter can reach it without a capture; shared by the
// cases, so each one clears it first.
std::vector<std::pair<long, unsigned long>> recordedWaits;

class ProcessWaitOption : public testing::TestWithParam<ProcessWaitCase> {};

TEST_P(ProcessWaitOption, WaitsForTheNamedProcessAtMostAMinute) {
    std::vector<std::string> args = {"tavi.exe"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    recordedWaits.clear();
    // Records the call instead of waiting, so no case depends on a real process or takes a minute.
    processWaiter = [](long id, unsigned long timeoutMs) {
        recordedWaits.emplace_back(id, timeoutMs);
    };
    LauncherState state;
    scanEarlyOptions(state, int(argv.size()), argv.data());
    // Put back before the check, so that later tests in this process get the real wait.
    processWaiter = waitForProcess;
    EXPECT_EQ(recordedWaits, GetParam().waits);
}

// With "-pid:5" and "-pid:7" only 7 is waited for, so the wait cannot begin before the last
// argument has been seen. The number ends at the first character that is no digit: "42abc" gives
// 42, and nothing at all gives 0, which is still waited for, unlike -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessWaitOption,
    testing::Values(ProcessWaitCase{"one", {"-pid:1234"}, {{1234, 60000}}},
                    ProcessWaitCase{"last_wins", {"-pid:5", "x", "-pid:7"}, {{7, 60000}}},
                    ProcessWaitCase{"no_digits_give_zero", {"-pid:"}, {{0, 60000}}},
                    ProcessWaitCase{"leading_digits", {"-pid:42abc"}, {{42, 60000}}},
                    ProcessWaitCase{"minus_one_waits_for_nothing", {"-pid:-1"}, {}},
                    ProcessWaitCase{"none", {"Main.java"}, {}},
                    ProcessWaitCase{"case_counts", {"-PID:12"}, {}}),
    [](const testing::TestParamInfo<ProcessWaitCase>& info) { return info.param.name; });
