// The restart after a browse, seen in the file the user sent the output to:
// the first process's -verbose lines are there, before the new process's.
// (Wine's printf writes through at once; that they are written before the
// process is replaced, as Windows needs, is tested in tests/unit.)
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class RestartOutput : public testing::TestWithParam<const char*> {};

TEST_P(RestartOutput, KeepsTheFirstProcessesLines) {
    Desktop desktop = makeDesktop();
    writeFile(desktop.conf,
              "SetJavaHome " + desktop.installation.root + "\\nowhere\r\nSetJavaVM client\r\n");
    ProgramRun run = desktopRun(desktop, GetParam(), {"-verbose", "-multi", "My.java"});
    run.outputFile = desktop.installation.root + "\\output.txt";
    RunningProgram first(run);
    ASSERT_TRUE(first.started());
    std::string pid = std::to_string(first.processId());
    ASSERT_EQ(runProbe({"dialog", pid, "click=1001"}).exitCode, 0u) << "no Java home prompt";
    ASSERT_EQ(
        runProbe({"opendialog", pid, "file=" + desktop.installation.jdk + "\\jre\\bin\\java.exe"})
            .exitCode,
        0u);
    ASSERT_EQ(runProbe({"dialog", pid, "click=1"}).exitCode, 0u);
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
