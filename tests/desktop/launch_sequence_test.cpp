// The whole IDE launch: the start-up properties the IDE receives, and the
// restart after the user browsed for a Java home.
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> startupProperties(const std::vector<VmEvent>& events, unsigned long pid) {
    std::vector<std::string> properties;
    for (const std::string& option : vmOptions(eventsOf(events, pid)))
        if (option.rfind("-Dide.", 0) == 0 && option.rfind("-Dide.user.dir=", 0) != 0)
            properties.push_back(option);
    return properties;
}

struct PropertiesCase {
    const char* name;
    std::vector<std::string> args;       // {start}, {bin} expand
    std::vector<std::string> properties; // {pid} is the launcher's process id
};

class StartupProperties : public testing::TestWithParam<PropertiesCase> {};

TEST_P(StartupProperties, TellTheIdeHowItWasStarted) {
    const PropertiesCase& c = GetParam();
    Desktop desktop = makeDesktop();
    writeFile(desktop.start + "\\my.conf", baseConf(desktop));
    // The file types are there already: the IDE is told so.
    FileTypeKeys keys;
    FileTypeKeys::defineProbe();
    RunningProgram launcher(desktopRun(desktop, "tavi.exe", c.args));
    DWORD pid = launcher.processId();
    RunResult result = launcher.finish();
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<std::pair<std::string, std::string>> places = desktop.places();
    places.emplace_back("pid", std::to_string(pid));
    EXPECT_EQ(startupProperties(desktop.record(), pid), expand(c.properties, places));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupProperties,
    testing::Values(
        // Launcher options are among the saved arguments; "-pid:" and
        // "-startingcwd:" are not. The configuration named is the one read.
        PropertiesCase{"launcher_options_saved",
                       {"-pid:-1", "-conf", "my.conf", "-startingcwd:{start}", "x.java", "-multi"},
                       {"-Dide.startingArg0={bin}\\tavi.exe", "-Dide.startingArg1=-conf",
                        "-Dide.startingArg2=my.conf", "-Dide.startingArg3=x.java",
                        "-Dide.startingArg4=-multi", "-Dide.launcherProcessId={pid}",
                        "-Dide.config_pathname={start}\\my.conf", "-Dide.startingcwd={start}",
                        "-Dide.shell.fileTypeKeyDefined=true",
                        "-Dide.shell.enableFileTypeAssociation=true"}},
        PropertiesCase{"derived_configuration",
                       {"-nomsgbox"},
                       {"-Dide.startingArg0={bin}\\tavi.exe", "-Dide.startingArg1=-nomsgbox",
                        "-Dide.launcherProcessId={pid}", "-Dide.config_pathname={bin}\\tavi.conf",
                        "-Dide.startingcwd={start}", "-Dide.shell.fileTypeKeyDefined=true",
                        "-Dide.shell.enableFileTypeAssociation=true"}},
        PropertiesCase{"no_shell_integration",
                       {"-J-Dno.shell.integration=true"},
                       {"-Dide.startingArg0={bin}\\tavi.exe",
                        "-Dide.startingArg1=-J-Dno.shell.integration=true",
                        "-Dide.launcherProcessId={pid}", "-Dide.config_pathname={bin}\\tavi.conf",
                        "-Dide.startingcwd={start}"}}),
    [](const testing::TestParamInfo<PropertiesCase>& info) { return info.param.name; });

// A launch whose Java home is not there: the user browses for the fixture's
// java.exe and confirms, the launcher starts itself again. The restarted
// process, once its VM is gone; 0 when there was none.
unsigned long restartByBrowsing(const Desktop& desktop, const std::vector<std::string>& args,
                                DWORD* firstPid) {
    writeFile(desktop.conf, "SetJavaHome " + desktop.installation.root +
                                "\\nowhere\r\n"
                                "SetJavaVM client\r\n");
    RunningProgram first(desktopRun(desktop, "taviw.exe", args));
    *firstPid = first.processId();
    EXPECT_TRUE(browseForJavaHome(desktop, first.processId()));
    EXPECT_EQ(first.finish().exitCode, 0u);

    unsigned long restarted = 0;
    waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
        for (const VmEvent* destroyed : eventsNamed(events, "destroyed"))
            restarted = destroyed->pid;
        return restarted != 0;
    });
    EXPECT_TRUE(waitForProgramsStartedBy(first.processId())) << "the restarted launcher";
    return restarted;
}

// After the user browsed for a Java home, the launcher starts itself again
// with the new Java home; every argument reaches the new process as it was
// received, one argument each, whatever blanks, quotes and backslashes it
// holds.
class RestartAfterBrowse : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RestartAfterBrowse, NewProcessGetsTheArgumentsAndTheJavaHome) {
    const std::vector<std::string>& args = GetParam();
    Desktop desktop = makeDesktop();
    DWORD first = 0;
    unsigned long restarted = restartByBrowsing(desktop, args, &first);
    ASSERT_NE(restarted, 0u) << "no restarted IDE";
    EXPECT_NE(restarted, first);
    std::vector<VmEvent> events = desktop.record();
    EXPECT_FALSE(createdVm(events, first));
    std::vector<std::string> expected = {"-Dide.startingArg0=" + desktop.installation.bin +
                                         "\\taviw.exe"};
    for (size_t i = 0; i < args.size(); ++i)
        expected.push_back("-Dide.startingArg" + std::to_string(i + 1) + "=" + args[i]);
    std::vector<std::string> saved;
    for (const std::string& property : startupProperties(events, restarted))
        if (property.rfind("-Dide.startingArg", 0) == 0)
            saved.push_back(property);
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(readFile(desktop.conf), baseConf(desktop));
    ASSERT_TRUE(createdVm(events, restarted));
}

// The new process resolves the user's relative names where the user
// started, as the first process would have, and still works in the
// launcher's directory.
TEST(RestartAfterBrowse, KeepsWhereTheUserStarted) {
    Desktop desktop = makeDesktop();
    writeFile(desktop.start + "\\Here.java", "class Here {}");
    DWORD first = 0;
    unsigned long restarted = restartByBrowsing(desktop, {"-multi", "Here.java"}, &first);
    ASSERT_NE(restarted, 0u) << "no restarted IDE";
    std::vector<VmEvent> own = eventsOf(desktop.record(), restarted);
    EXPECT_EQ(vmMainArguments(own), std::vector<std::string>{desktop.start + "\\Here.java"});
    std::vector<std::string> properties = startupProperties(own, restarted);
    EXPECT_NE(std::find(properties.begin(), properties.end(), "-Dide.startingcwd=" + desktop.start),
              properties.end())
        << testing::PrintToString(properties);
    const VmEvent* directory = firstEvent(own, "currentDirectory");
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->fields, std::vector<std::string>{desktop.installation.bin});
}

INSTANTIATE_TEST_SUITE_P(
    HardCases, RestartAfterBrowse,
    testing::Values(std::vector<std::string>{"-multi"},
                    std::vector<std::string>{"-multi", "My File.java", "tab\there.java"},
                    std::vector<std::string>{"-multi", R"(C:\Dir With Blanks\)", R"(quote"d.java)",
                                             R"(a\\"b)", R"(C:\plain\dir\)"},
                    // A file name that looks like options stays one argument.
                    std::vector<std::string>{"-multi", "x -conf other.conf", "y -J-Dinjected=1",
                                             "\xe9t\xe9 50%.java"}),
    [](const testing::TestParamInfo<std::vector<std::string>>& info) {
        return "case" + std::to_string(info.index);
    });

} // namespace
