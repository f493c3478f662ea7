#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(Startup, MissingConfigurationEndsWithMessage7) {
    std::string dir = freshTestDirectory();
    ASSERT_TRUE(copyFile(binDirectory() + "\\tavi.exe", dir + "\\tavi.exe"));
    ProgramRun run;
    run.program = dir + "\\tavi.exe";
    RunningProgram launcher(run);
    ASSERT_TRUE(launcher.started());
    ProbeReport box = probeBox(launcher.processId());
    RunResult result = launcher.finish();
    EXPECT_EQ(box.exitCode, 0u);
    EXPECT_EQ(box.value("caption"), "Ferrant Tavrin X7");
    EXPECT_EQ(box.value("text"), "Unable to open the following configuration file:\n[" + dir + "\\tavi.conf]");
    EXPECT_EQ(box.value("icon"), "error");
    EXPECT_EQ(box.value("buttons"), "OK");
    EXPECT_EQ(result.exitCode, 7u);
}

} // namespace
