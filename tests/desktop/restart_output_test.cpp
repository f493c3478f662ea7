// The restart after a browse, seen in the file the user sent the output to:
// the first process's -verbose lines are there, before the new process's.
// (Wine's printf writes through at once; that they are written before the
// process is replaced, as Windows needs, is tested in tests/unit.)
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RestartOutput : public testing::TestWithParam<const char*> {};

TEST_P(RestartOutput, KeepsTheFirstProcessesLines) {
    Desktop desktop = makeDesktop();
    writeFile(desktop.conf,
              "SetJavaHome " + desktop.installation.root + "\\nowhere\r\nSetJavaVM client\r\n");
    ProgramRun run = desktopRun(desktop, GetParam(), {"-verbose", "-multi", "My.java"});
    run.outputFile = desktop.installation.root + "\\output.txt";
    RunningProgram first(run);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(browseForJavaHome(desktop, first.processId()));
    EXPECT_EQ(first.finish().exitCode, 0u);
    EXPECT_TRUE(waitForProgramsStartedBy(first.processId())) << "the restarted launcher";

    std::string output = readFile(run.outputFile);
    std::string added = "Added app cmd line arg: My.java\r\n";
    // Once from each process; the new one's VM options come after both.
    EXPECT_EQ(occurrences(output, added), 2u) << output;
    EXPECT_LT(output.find(added), output.find("JNI Option: ")) << output;
    EXPECT_EQ(occurrences(output, "JVM path is "), 1u) << output;
}

INSTANTIATE_TEST_SUITE_P(Launchers, RestartOutput, testing::Values("tavi.exe", "taviw.exe"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
