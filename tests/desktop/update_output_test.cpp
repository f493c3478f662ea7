// The update process writes where its launcher writes: what it says reaches
// the user's console, file or pipe together with the launcher's own lines.
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class UpdateOutput : public testing::TestWithParam<const char*> {};

// Both processes read the configuration and warn about its unknown line;
// the update process prints its options, then the launcher its own.
TEST_P(UpdateOutput, ReachesTheLaunchersStreams) {
    Desktop desktop = makeDesktop("SetUpdateMainClass ferrant.update.Installer\r\n"
                                  "SetUpdateClassPath ../lib/up.jar\r\n"
                                  "NoSuchDirective x\r\n");
    writeFile(desktop.installation.root + "\\lib\\deferred-updates.xml", "<updates/>");
    RunningProgram launcher(
        desktopRun(desktop, GetParam(), {"-verbose", "-multi"},
                   "main-behaviour-class=ferrant/update/Installer;main-exit=3"));
    RunResult result = launcher.finish(60000);
    EXPECT_EQ(result.exitCode, 0u);
    std::string warning =
        "WARNING: Unknown directive: NoSuchDirective (in " + desktop.conf + ", line 5)\n";
    EXPECT_EQ(result.err,
              warning + warning + "ERROR: Failed to install deferred updates. Exit code=3\n");
    size_t updater = result.out.find("JNI Option: -Djava.class.path=..\\lib\\up.jar\n");
    size_t own = result.out.find("JNI Option: -Djava.class.path=..\\lib\\tavi-loader.jar\n");
    EXPECT_NE(updater, std::string::npos) << result.out;
    EXPECT_NE(own, std::string::npos) << result.out;
    EXPECT_LT(updater, own);
    EXPECT_EQ(occurrences(result.out, "JVM path is "), 2u) << result.out;
}

// Under Wine a child gets its parent's standard handles even when it
// inherits none, so the streams above cannot show whether the update process
// inherits the launcher's handles, as it must on Windows for its output to
// reach a pipe or a file. An inheritable event of the test's, which the
// launcher inherits, shows it: the update process must hold it too.
TEST(UpdateProcess, InheritsTheLaunchersHandles) {
    Desktop desktop = makeDesktop("SetUpdateMainClass ferrant.update.Installer\r\n"
                                  "SetUpdateClassPath ../lib/up.jar\r\n");
    writeFile(desktop.installation.root + "\\lib\\deferred-updates.xml", "<updates/>");
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE event = CreateEventA(&inheritable, TRUE, FALSE, nullptr);
    ASSERT_TRUE(event);
    RunningProgram launcher(
        desktopRun(desktop, "tavi.exe", {"-multi"},
                   "main-behaviour-class=ferrant/update/Installer;main-sleep=4000"));
    unsigned long updater = 0;
    EXPECT_TRUE(waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
        const VmEvent* call = staticCall(events, "main");
        updater = call && call->fields[0] == "ferrant/update/Installer" ? call->pid : 0;
        return updater != 0;
    }));
    HANDLE process = updater ? OpenProcess(PROCESS_DUP_HANDLE, FALSE, updater) : nullptr;
    HANDLE copy = nullptr;
    bool held = process && DuplicateHandle(process, event, GetCurrentProcess(), &copy, 0, FALSE,
                                           DUPLICATE_SAME_ACCESS);
    // The same value could name another object there: the event must be ours.
    if (held) {
        SetEvent(copy);
        held = WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
        CloseHandle(copy);
    }
    if (process)
        CloseHandle(process);
    EXPECT_TRUE(held) << "the update process does not hold the handles the launcher inherited";
    EXPECT_EQ(launcher.finish(60000).exitCode, 0u);
    CloseHandle(event);
}

// The -redirect file passes to no child of the launcher but the update
// process, which gets its own inheritable copy and writes its lines there.
TEST(UpdateProcess, WritesIntoTheRedirectFile) {
    Desktop desktop = makeDesktop("SetUpdateMainClass ferrant.update.Installer\r\n"
                                  "SetUpdateClassPath ../lib/up.jar\r\n");
    writeFile(desktop.installation.root + "\\lib\\deferred-updates.xml", "<updates/>");
    std::string log = desktop.installation.root + "\\ide.log";
    RunResult result =
        runToEnd(desktopRun(desktop, "taviw.exe", {"-redirect", log, "-verbose", "-multi"},
                            "main-behaviour-class=ferrant/update/Installer;"
                            "main-exit=3"))
            .result;
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::string written = readFile(log);
    EXPECT_NE(written.find("JNI Option: -Djava.class.path=..\\lib\\up.jar"), std::string::npos)
        << "the update process's lines are missing:\n"
        << written;
    EXPECT_EQ(occurrences(written, "JVM path is "), 1u) << written;
    // The launcher's own lines keep the streams it was given.
    EXPECT_EQ(result.err, "ERROR: Failed to install deferred updates. Exit code=3\n");
}

INSTANTIATE_TEST_SUITE_P(Launchers, UpdateOutput, testing::Values("tavi.exe", "taviw.exe"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
