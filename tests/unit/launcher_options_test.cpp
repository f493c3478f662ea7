// The early options and the saved arguments.
#include "launcher.h"
#include "process_flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    LauncherState state;
    scanEarlyOptions(state, int(argv.size()), argv.data());
    EXPECT_STREQ(state.startingDir, "D:\\work");
    saveArgs(int(argv.size()), argv.data());
    EXPECT_EQ(saved(), (std::vector<std::string>{"C:\\ide\\tavi.exe", "-nomsgbox", "-conf",
                                                 "my.conf", "Main.java"}));

    scanLauncherOptions(state, int(argv.size()), argv.data());
    EXPECT_TRUE(noMessageBox);
    EXPECT_STREQ(state.configPath, "D:\\work\\my.conf");
    std::vector<std::string> left(argv.begin(), argv.end());
    EXPECT_EQ(left, (std::vector<std::string>{"C:\\ide\\tavi.exe", "", "", "", "", "", "",
                                              "Main.java", ""}));
    freeSavedArgs();
    EXPECT_EQ(savedArgs, nullptr);
    freeSavedArgs();
}

} // namespace
