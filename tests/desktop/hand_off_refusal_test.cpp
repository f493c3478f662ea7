// Launches where a hand-off would lose the files or turn a name into a
// command: a launcher whose fatal message waits for the user, an update
// process, and names no Windows file can have. The files then reach an IDE
// that runs, or the new launcher keeps them for its own launch.
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A launcher whose VM launch fails shows its message in a box; while the
// box waits, a launch with a file must not hand it over to that launcher.
struct FatalCase {
    const char* name;
    std::string standin; // what fails
    FixtureSdk sdk;
    DWORD message;
};

class HandOffDuringFatalBox : public testing::TestWithParam<FatalCase> {};

FixtureSdk sdkWithoutVm() {
    FixtureSdk sdk;
    sdk.vmDirectories = {};
    return sdk;
}

TEST_P(HandOffDuringFatalBox, NewLauncherRunsItsOwnLaunch) {
    const FatalCase& c = GetParam();
    Desktop desktop = makeDesktop("", c.sdk);
    RunningProgram first(desktopRun(desktop, "taviw.exe", {}, c.standin));
    ProbeReport box = probeBox(first.processId(), "");
    ASSERT_EQ(box.exitCode, 0u) << "no message box";

    FinishedRun second =
        runToEnd(desktopRun(desktop, "tavi.exe", {"-nomsgbox", "f.java"}, c.standin));
    // Its own launch meets the same fault and says so.
    EXPECT_EQ(second.result.exitCode, c.message) << second.result.out << second.result.err;
    EXPECT_EQ(second.result.out.rfind("Error: ", 0), 0u) << second.result.out;

    EXPECT_EQ(probeBox(first.processId(), "OK").exitCode, 0u);
    RunResult ended = first.finish(60000);
    EXPECT_EQ(ended.exitCode, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HandOffDuringFatalBox,
    testing::Values(FatalCase{"no_vm_library", "", sdkWithoutVm(), 2},
                    FatalCase{"vm_not_created", "create-result=-1", FixtureSdk(), 4},
                    FatalCase{"main_class_missing", "missing-class=ferrant/ideimpl/IdeMain",
                              FixtureSdk(), 5},
                    FatalCase{"main_method_missing", "missing-method=main", FixtureSdk(), 5},
                    FatalCase{"out_of_memory", "array-fails=1", FixtureSdk(), 6}),
    [](const testing::TestParamInfo<FatalCase>& info) { return info.param.name; });

// While the update installer runs, the IDE that waits for it takes a file
// handed over and opens it once it runs; the installer never gets it.
TEST(HandOffDuringUpdate, ReachesTheIdeThatWaitsNeverTheInstaller) {
    Desktop desktop = makeDesktop("SetUpdateMainClass ferrant.update.Installer\r\n"
                                  "SetUpdateClassPath ../lib/up.jar\r\n");
    writeFile(desktop.installation.root + "\\lib\\deferred-updates.xml", "<updates/>");
    // Both processes stay a while in DestroyJavaVM, as with the IDE's own
    // threads, so that commands held until main returned still run.
    RunningProgram launcher(
        desktopRun(desktop, "tavi.exe", {},
                   "main-behaviour-class=ferrant/update/Installer;main-sleep=5000;"
                   "destroy-wait=4000"));
    unsigned long updater = 0;
    ASSERT_TRUE(waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
        for (const VmEvent* call : eventsNamed(events, "CallStaticVoidMethod"))
            if (call->fields[0] == "ferrant/update/Installer")
                updater = call->pid;
        return updater != 0;
    })) << "the installer did not run";

    // Only the launcher that waits answers a DDE client meanwhile.
    ProgramRun client;
    client.program = binDirectory() + "\\ddepeer.exe";
    client.args = {"flood", "1"};
    RunResult answers = runProgram(client, 60000);
    EXPECT_EQ(probeReport(answers).value("answers"), "1") << "the update process serves";

    FinishedRun second = runToEnd(desktopRun(desktop, "tavi.exe", {"during.java"}));
    EXPECT_EQ(second.result.exitCode, 0u) << second.result.out << second.result.err;
    RunResult ended = launcher.finish(60000);
    EXPECT_EQ(ended.exitCode, 0u) << ended.err;

    std::vector<VmEvent> events = desktop.record();
    EXPECT_EQ(commandsRun(events, updater), std::vector<std::string>{});
    std::vector<std::string> handedOver = commandsRun(events, launcher.processId());
    std::vector<std::string> ownArguments = vmMainArguments(eventsOf(events, second.pid));
    bool reachedTheIde =
        handedOver == std::vector<std::string>{openCommand(desktop.start + "\\during.java")};
    bool keptForItsOwn = ownArguments == std::vector<std::string>{"during.java"};
    EXPECT_TRUE(reachedTheIde != keptForItsOwn)
        << "handed over: " << handedOver.size() << ", own launch: " << ownArguments.size();
}

// Arguments with a double quote or a control character are no file names: a
// launch with one starts its own IDE with every argument as it came, and the
// running IDE's runCommand sees none of them.
struct UnsafeNameCase {
    const char* name;
    std::vector<std::string> args;
};

class UnsafeFileName : public testing::TestWithParam<UnsafeNameCase> {};

TEST_P(UnsafeFileName, NeverReachesRunCommand) {
    const UnsafeNameCase& c = GetParam();
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    FinishedRun second = runToEnd(desktopRun(desktop, "tavi.exe", c.args));
    EXPECT_EQ(second.result.exitCode, 0u) << second.result.out << second.result.err;
    ide.stop();
    std::vector<VmEvent> events = desktop.record();
    EXPECT_EQ(commandsRun(events, ide.pid()), std::vector<std::string>{});
    EXPECT_EQ(vmMainArguments(eventsOf(events, second.pid)), c.args);
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnsafeFileName,
    testing::Values(UnsafeNameCase{"quote_that_adds_a_command", {"x\") Exec(\"calc"}},
                    UnsafeNameCase{"quote_beside_a_good_name", {"good.java", "a\"b.java"}},
                    UnsafeNameCase{"line_feed", {"a\nOpen(\"C:\\x.java\").java"}},
                    UnsafeNameCase{"carriage_return", {"a\r.java"}},
                    UnsafeNameCase{"tab", {"a\tb.java"}},
                    UnsafeNameCase{"control_characters", {"\x01.java", "b\x1f.java"}}),
    [](const testing::TestParamInfo<UnsafeNameCase>& info) { return info.param.name; });

} // namespace
