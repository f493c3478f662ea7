// Pending updates: a marker file makes the launcher run itself once more in
// update mode, waited for, before the IDE starts.
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const updateConf = "SetUpdateMainClass ferrant.update.Installer\r\n"
                               "SetUpdateClassPath ../lib/up.jar:../lib/more.jar\r\n";

std::string marker(const std::string& dir) {
    return dir + "\\lib\\deferred-updates.xml";
}

// The processes of a launch: the launcher and the update processes it
// started, by the order of their VMs in the record.
struct LaunchProcesses {
    DWORD launcher = 0;
    RunResult result;
    std::vector<unsigned long> updaters;
};

LaunchProcesses launch(const Desktop& desktop, const ProgramRun& run) {
    LaunchProcesses processes;
    RunningProgram launcher(run);
    processes.launcher = launcher.processId();
    processes.result = launcher.finish(60000);
    // An update process says so on its command line.
    std::vector<VmEvent> events = desktop.record();
    for (const VmEvent* commandLine : eventsNamed(events, "commandLine"))
        if (commandLine->fields[0].find(" -update --SetMainClass=") != std::string::npos)
            processes.updaters.push_back(commandLine->pid);
    return processes;
}

std::string mainClassOf(const std::vector<VmEvent>& events, unsigned long pid) {
    std::vector<VmEvent> own = eventsOf(events, pid);
    const VmEvent* call = staticCall(own, "main");
    return call ? call->fields[0] : "<no main>";
}

// The update process runs once, with the launcher's own command line, before
// the IDE; a marker at both places counts once.
TEST(DeferredUpdates, UpdateProcessRunsOnceBeforeTheIde) {
    Desktop desktop =
        makeDesktop(std::string(updateConf) + "SetUserHomeVariable TAVI_TEST_HOME\r\n");
    std::string userHome = desktop.installation.root + "\\user";
    writeFile(marker(desktop.installation.root), "<updates/>");
    writeFile(marker(userHome), "<updates/>");
    ProgramRun run = desktopRun(desktop, "tavi.exe", {"-nomsgbox", "-J-Dx=1", "-multi"});
    run.setEnv.emplace_back("TAVI_TEST_HOME", userHome);
    LaunchProcesses processes = launch(desktop, run);
    EXPECT_EQ(processes.result.exitCode, 0u) << processes.result.err;
    EXPECT_EQ(processes.result.err, "");
    ASSERT_EQ(processes.updaters.size(), 1u);

    std::vector<VmEvent> events = desktop.record();
    unsigned long updater = processes.updaters[0];
    std::vector<VmEvent> own = eventsOf(events, updater);
    const VmEvent* commandLine = firstEvent(own, "commandLine");
    ASSERT_TRUE(commandLine);
    // The emptied "-nomsgbox" leaves an empty argument.
    EXPECT_EQ(commandLine->fields[0], "\"" + desktop.installation.bin +
                                          "\\tavi.exe\" \"\" -J-Dx=1 -multi -update "
                                          "--SetMainClass=ferrant/update/Installer");
    EXPECT_EQ(mainClassOf(events, updater), "ferrant/update/Installer");
    std::vector<std::string> options = vmOptions(own);
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.back(), R"(-Djava.class.path=..\lib\up.jar;..\lib\more.jar)");
    // The update process has ended before the launcher creates its own VM.
    size_t updaterEnd = 0, launcherStart = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].pid == updater && events[i].name == "destroyed")
            updaterEnd = i;
        if (events[i].pid == processes.launcher && events[i].name == "JNI_CreateJavaVM")
            launcherStart = i;
    }
    EXPECT_LT(updaterEnd, launcherStart);
    EXPECT_EQ(mainClassOf(events, processes.launcher), "ferrant/ideimpl/IdeMain");
    EXPECT_TRUE(fileExists(marker(desktop.installation.root))) << "the marker is not ours";
}

// The outcomes: what the launcher reports, and that the IDE starts.
struct OutcomeCase {
    const char* name;
    std::string conf;
    bool markerFile;
    std::string standin;
    std::string err;
    size_t updaters;
};

class UpdateOutcome : public testing::TestWithParam<OutcomeCase> {};

TEST_P(UpdateOutcome, IsReportedAndTheIdeStarts) {
    const OutcomeCase& c = GetParam();
    Desktop desktop = makeDesktop(c.conf);
    if (c.markerFile)
        writeFile(marker(desktop.installation.root), "<updates/>");
    LaunchProcesses processes =
        launch(desktop, desktopRun(desktop, "tavi.exe", {"-multi"}, c.standin));
    EXPECT_EQ(processes.result.exitCode, 0u);
    EXPECT_EQ(processes.result.err, c.err);
    EXPECT_EQ(processes.updaters.size(), c.updaters);
    EXPECT_EQ(mainClassOf(desktop.record(), processes.launcher), "ferrant/ideimpl/IdeMain");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateOutcome,
    testing::Values(
        OutcomeCase{"no_marker", updateConf, false, "", "", 0},
        OutcomeCase{"installer_fails", updateConf, true,
                    "main-behaviour-class=ferrant/update/Installer;main-exit=3",
                    "ERROR: Failed to install deferred updates. Exit code=3\n", 1},
        // The update process ends with exit code 1 after the stack trace.
        OutcomeCase{"installer_throws", updateConf, true,
                    "main-behaviour-class=ferrant/update/Installer;"
                    "main-throw=java.io.IOException: disk full",
                    "Exception in thread \"main\" java.io.IOException: disk full\n"
                    "\tat ferrant.update.Installer.main(stand-in VM)\n"
                    "ERROR: Failed to install deferred updates. Exit code=1\n",
                    1},
        // Only the first missing directive is named.
        OutcomeCase{"no_update_main_class", "", true, "",
                    "WARNING: There are deferred updates but UpdateMainClass directive is not "
                    "set\n",
                    0},
        OutcomeCase{"no_update_class_path", "SetUpdateMainClass ferrant.update.Installer\r\n", true,
                    "",
                    "WARNING: There are deferred updates but UpdateClassPath directive is not "
                    "set\n",
                    0}),
    [](const testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

// The launcher's executable has gone by the time the update is due (a user
// moved the installation): the update process cannot start, the system says
// why, and the IDE starts all the same.
TEST(DeferredUpdates, UpdateProcessThatCannotStartIsReported) {
    Desktop desktop = makeDesktop(updateConf);
    writeFile(marker(desktop.installation.root), "<updates/>");
    ProgramRun sleeper;
    sleeper.program = binDirectory() + "\\winprobe.exe";
    sleeper.args = {"sleep", "1500"};
    RunningProgram waitedFor(sleeper);
    ProgramRun run =
        desktopRun(desktop, "tavi.exe", {"-pid:" + std::to_string(waitedFor.processId())});
    RunningProgram launcher(run);
    Sleep(300);
    std::string exe = desktop.installation.bin + "\\tavi.exe";
    ASSERT_TRUE(MoveFileA(exe.c_str(), (exe + ".moved").c_str()));
    RunResult result = launcher.finish(60000);
    EXPECT_EQ(result.exitCode, 0u) << result.out;
    EXPECT_EQ(result.err.substr(0, 50), "ERROR: Failed to install deferred updates.\n       ");
    EXPECT_GT(result.err.size(), 52u) << "the system's text is missing";
    EXPECT_EQ(mainClassOf(desktop.record(), launcher.processId()), "ferrant/ideimpl/IdeMain");
}

// An update process given file names runs the installer: it never hands
// them to the launcher that waits for it.
TEST(DeferredUpdates, UpdateProcessWithFileNamesRunsTheInstaller) {
    Desktop desktop = makeDesktop(updateConf);
    writeFile(marker(desktop.installation.root), "<updates/>");
    LaunchProcesses processes = launch(desktop, desktopRun(desktop, "tavi.exe", {"Main.java"}));
    EXPECT_EQ(processes.result.exitCode, 0u);
    ASSERT_EQ(processes.updaters.size(), 1u);
    std::vector<VmEvent> events = desktop.record();
    EXPECT_EQ(mainClassOf(events, processes.updaters[0]), "ferrant/update/Installer");
    EXPECT_EQ(commandsRun(events, processes.launcher), std::vector<std::string>{});
    EXPECT_EQ(vmMainArguments(eventsOf(events, processes.launcher)),
              std::vector<std::string>{"Main.java"});
}

// The update main class, from the configuration or the command line, stays
// the value of one option whatever it holds: no part of it becomes an
// option or an argument of the update process.
struct UpdateClassCase {
    const char* name;
    std::string conf;
    std::vector<std::string> args;
    std::string mainClass;
};

class UpdateMainClass : public testing::TestWithParam<UpdateClassCase> {};

TEST_P(UpdateMainClass, ReachesTheUpdateProcessWhole) {
    const UpdateClassCase& c = GetParam();
    Desktop desktop = makeDesktop(c.conf);
    writeFile(marker(desktop.installation.root), "<updates/>");
    std::vector<std::string> args = {"-multi"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    LaunchProcesses processes = launch(desktop, desktopRun(desktop, "tavi.exe", args));
    EXPECT_EQ(processes.result.exitCode, 0u) << processes.result.err;
    std::vector<VmEvent> events = desktop.record();
    std::vector<unsigned long> updaters;
    for (const VmEvent* created : eventsNamed(events, "JNI_CreateJavaVM"))
        if (created->pid != processes.launcher)
            updaters.push_back(created->pid);
    ASSERT_EQ(updaters.size(), 1u);
    std::vector<VmEvent> own = eventsOf(events, updaters[0]);
    EXPECT_EQ(mainClassOf(events, updaters[0]), c.mainClass);
    for (const std::string& option : vmOptions(own))
        EXPECT_NE(option, "-Dinjected=1");
    EXPECT_EQ(vmMainArguments(own), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateMainClass,
    testing::Values(
        UpdateClassCase{"blank_in_the_configuration",
                        "SetUpdateMainClass ferrant.update.Installer -J-Dinjected=1 x\r\n"
                        "SetUpdateClassPath ../lib/up.jar\r\n",
                        {},
                        "ferrant/update/Installer -J-Dinjected=1 x"},
        UpdateClassCase{"blank_on_the_command_line",
                        updateConf,
                        {"--SetUpdateMainClass=u.Up -J-Dinjected=1 x"},
                        "u/Up -J-Dinjected=1 x"},
        // Unquoted, a backslash makes the quote after it a literal one, and
        // the blank after that splits.
        UpdateClassCase{"backslash_and_quote_on_the_command_line",
                        updateConf,
                        {"--SetUpdateMainClass=u.Up\\\" -J-Dinjected=1"},
                        "u/Up\\\" -J-Dinjected=1"}),
    [](const testing::TestParamInfo<UpdateClassCase>& info) { return info.param.name; });

} // namespace
