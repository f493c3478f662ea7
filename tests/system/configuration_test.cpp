// The real launchers reading their configuration and command line: help,
// reports on bad lines, -verbose and the console of the windowed launcher.
#include "installation.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// The console test and the box test compare against this text in full, so a change of wording,
// spacing or order in the launchers' help has to be repeated here. It ends with one newline of its
// own.
const char* const helpText =
    "Commands: \n"
    "\n"
    "-verbose                 Show JNI options\n"
    "-fvm                     Use FVM client as the Java VM\n"
    "-client                  Use Client as the Java VM\n"
    "-server                  Use Hotspot Server as the Java VM\n"
    "--<directive>=<value>    Override a directive from the configuration file\n"
    "-J<flag>                 Pass <flag> directly to the runtime system\n"
    "-conf[igure] <file.conf> Use the specified configuration file\n"
    "-multi                   Start a new instance\n"
    "-migrate                 Migrate user settings from a previous installation\n";

// An installation whose configuration names its fixture SDK.
struct Configured {
    Installation installation;
    std::string conf; // bin\tavi.conf
};

Configured configured(const std::string& extraLines = "") {
    Configured setup;
    setup.installation = makeInstallation();
    setup.conf = setup.installation.bin + "\\tavi.conf";
    writeFile(setup.conf,
              "SetJavaHome " + setup.installation.jdk + "\r\nSetJavaVM client\r\n" + extraLines);
    return setup;
}

// With -verbose, what the launcher writes before the VM's options.
std::string beforeVmOptions(const std::string& output) {
    std::string out = withoutDiscoveryLines(output);
    size_t vmLines = out.find("JNI Option: ");
    // Without an option line the whole text comes back, not an empty string, so a failed
    // comparison still shows what the launcher wrote.
    return vmLines == std::string::npos ? out : out.substr(0, vmLines);
}

struct ConsoleHelpCase {
    const char* name;
    const char* program;
    // The name to install the program under. An empty string, never null, keeps the program's own
    // name, and the test looks at its first character to tell the two apart.
    const char* copyName;
    std::vector<std::string> args;
    const char* title;
};

class ConsoleHelp : public testing::TestWithParam<ConsoleHelpCase> {};

TEST_P(ConsoleHelp, WritesTitleAndHelpToStandardOutput) {
    const ConsoleHelpCase& c = GetParam();
    Configured setup = configured();
    if (*c.copyName) // a copy reads the configuration named after it
        copyFile(setup.conf, setup.installation.bin + "\\KALN.conf");
    RunResult result =
        runProgram(launcherRun(setup.installation, c.program, c.args, c.copyName), 20000);
    // The help text already ends in a newline, so the one added here makes the expected output end
    // with a blank line.
    EXPECT_EQ(result.out, std::string(c.title) + "\n\n" + helpText + "\n");
    EXPECT_EQ(result.exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleHelp,
    testing::Values(ConsoleHelpCase{"dash_help", "tavi.exe", "", {"-help"}, "Ferrant Tavrin X7"},
                    ConsoleHelpCase{"question_mark", "tavi.exe", "", {"-?"}, "Ferrant Tavrin X7"},
                    ConsoleHelpCase{"slash_help", "tavi.exe", "", {"/help"}, "Ferrant Tavrin X7"},
                    ConsoleHelpCase{"slash_question_mark_after_nomsgbox",
                                    "tavi.exe",
                                    "",
                                    {"-nomsgbox", "/?"},
                                    "Ferrant Tavrin X7"},
                    ConsoleHelpCase{"copy_named_as_compiler",
                                    "tavi.exe",
                                    "KALN.EXE",
                                    {"-help"},
                                    "Ferrant Java Compiler X7"}),
    [](const testing::TestParamInfo<ConsoleHelpCase>& info) { return info.param.name; });

TEST(WindowedHelp, ShowsTheHelpInAnInformationBox) {
    Configured setup = configured();
    BoxedRun run = runAnsweringBox(launcherRun(setup.installation, "taviw.exe", {"-help"}));
    // The probe's own exit code comes first: if no box was read, comparing its fields would say
    // nothing about the launcher.
    ASSERT_EQ(run.box.exitCode, 0u);
    EXPECT_EQ(run.box.value("caption"), defaultTitle);
    EXPECT_EQ(run.box.value("text"), helpText);
    EXPECT_EQ(run.box.value("icon"), "information");
    EXPECT_EQ(run.box.value("buttons"), "OK");
    EXPECT_EQ(run.result.exitCode, 0u);
    EXPECT_EQ(run.result.out, "");
}

TEST(WindowedHelp, NomsgboxAloneShowsNothing) {
    Configured setup = configured();
    RunResult result =
        runProgram(launcherRun(setup.installation, "taviw.exe", {"-nomsgbox", "-help"}), 20000);
    // Nobody answers a box in this run. A launcher that showed one would stay open until the time
    // limit, which this check reports.
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.out, "");
}

TEST(WindowedHelp, MissingConfigurationWinsOverHelp) {
    Configured setup = configured();
    // The file is deleted after the installation is complete, so nothing else is missing, and
    // setup.conf still holds the path that the message has to name.
    DeleteFileA(setup.conf.c_str());
    BoxedRun run = runAnsweringBox(launcherRun(setup.installation, "taviw.exe", {"-help"}));
    EXPECT_EQ(run.box.value("text"),
              "Unable to open the following configuration file:\n[" + setup.conf + "]");
    // Help alone ends with 0, as the first test of this group expects. A 7 here shows that the
    // configuration is opened before the help request is answered.
    EXPECT_EQ(run.result.exitCode, 7u);
}

TEST(CommandLineErrors, MainClassWithoutOperand) {
    Configured setup = configured();
    RunResult result =
        runProgram(launcherRun(setup.installation, "tavi.exe", {"-nomsgbox", "-mainclass"}), 20000);
    // With -nomsgbox the message goes to standard output behind "Error: ", so the test has no box
    // to answer and can compare the text directly.
    EXPECT_EQ(result.out, "Error: -mainclass operand missing, no class specified\n");
    EXPECT_EQ(result.exitCode, 12u);
}

// A warning about a line names the file and the line; one about the command
// line has no place. A '#' in a value is part of it: the format has no
// comments at the end of a line.
TEST(ConfigurationReports, BadLinesAreReportedAndTheLaunchGoesOn) {
    Configured setup = configured("\r\nSetJavaVM\r\n  AddVMOption\r\nNoSuchDirective value\r\n"
                                  "AddVMOption -Xmx512m # heap\r\n");
    RunResult result = runProgram(
        launcherRun(setup.installation, "tavi.exe", {"--Bogus=1", "-verbose", "x.txt"}), 20000);
    EXPECT_EQ(result.err, "[line #4][SetJavaVM] is invalid! (in " + setup.conf +
                              ", line 4)\n"
                              "[line #5][  AddVMOption] is invalid! (in " +
                              setup.conf +
                              ", line 5)\n"
                              "WARNING: Unknown directive: NoSuchDirective (in " +
                              setup.conf +
                              ", line 6)\n"
                              "WARNING: Unknown directive: Bogus\n");
    // The argument --Bogus=1 is taken as a directive even though its name is unknown, so x.txt is
    // left as the one argument for the application.
    EXPECT_EQ(beforeVmOptions(result.out), "Added app cmd line arg: x.txt\n");
    EXPECT_NE(result.out.find("JNI Option: -Xmx512m # heap\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.exitCode, 0u);
}

TEST(ConfigurationReports, RelativeArgumentsResolveAgainstTheStartingDirectory) {
    Configured setup = configured();
    // Main.java is created and Other.java is not. The output expected below differs for that
    // reason: the name of the existing file becomes absolute and is called sanitized, while the
    // other is passed on as typed.
    writeFile(setup.installation.root + "\\work\\Main.java", "class Main {}");
    ProgramRun run =
        launcherRun(setup.installation, "tavi.exe", {"-verbose", "Main.java", "Other.java"});
    run.workDir = setup.installation.root + "\\work";
    RunResult result = runProgram(run, 20000);
    EXPECT_EQ(beforeVmOptions(result.out), "Added sanitized app cmd line arg: " + run.workDir +
                                               "\\Main.java\nAdded app cmd line arg: Other.java\n");
    EXPECT_EQ(result.exitCode, 0u);
}

// A configuration file that cannot be read, whatever the reason, is the
// file that cannot be opened.
TEST(ConfigurationReports, UnreadableFileIsMessage7) {
    Configured locked = configured();
    // A share mode of 0 keeps other processes from opening the file while this handle is open. The
    // launcher then finds a file that exists but cannot be read.
    HANDLE held =
        CreateFileA(locked.conf.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RunResult result =
        runProgram(launcherRun(locked.installation, "tavi.exe", {"-nomsgbox"}), 20000);
    // The handle may be closed only after the run. Closed earlier, the file would be readable
    // again and the launch would go on.
    CloseHandle(held);
    EXPECT_EQ(result.out,
              "Error: Unable to open the following configuration file:\n[" + locked.conf + "]\n");
    EXPECT_EQ(result.exitCode, 7u);

    Configured directory = configured();
    // The file has to go first, because a directory cannot be created under the name of an
    // existing file. The launcher then meets a name that exists but is no file.
    DeleteFileA(directory.conf.c_str());
    makeDirectories(directory.conf);
    result = runProgram(launcherRun(directory.installation, "tavi.exe", {"-nomsgbox"}), 20000);
    EXPECT_EQ(result.exitCode, 7u);
}

TEST(ConfigurationReports, ThousandsOfArguments) {
    Configured setup = configured();
    std::vector<std::string> args = {"-verbose"};
    std::string expected;
    // The names f0 to f2999 take 20 + 270 + 3600 + 10000 = 13890 characters. With a space before
    // each that is 16890, below the 32767 that Windows allows for a command line, so there is room
    // for more arguments but not for many times as many.
    for (int i = 0; i < 3000; ++i) {
        args.push_back("f" + std::to_string(i));
        expected += "Added app cmd line arg: f" + std::to_string(i) + "\n";
    }
    RunResult result = runProgram(launcherRun(setup.installation, "tavi.exe", args), 60000);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(beforeVmOptions(result.out), expected);
}

// Started from the shell, the windowed launcher has no standard handles;
// after -console it writes to a console of its own and, at the end, waits for
// input there.
TEST(WindowedConsole, WaitsForConsoleInputAtTheEnd) {
    Configured setup = configured();
    ProgramRun run =
        launcherRun(setup.installation, "taviw.exe", {"-console", "-verbose", "x.txt"});
    run.likeTheShell = true;
    RunningProgram launcher(run);
    ASSERT_TRUE(launcher.started());
    Sleep(2000);
    // Nobody types into the launcher's console, so it should still be running after the two
    // seconds. The test then has to end it itself.
    EXPECT_FALSE(launcher.hasEnded());
    launcher.end();
}

TEST(WindowedConsole, FatalErrorsEndWithoutWaiting) {
    Configured setup = configured();
    DeleteFileA(setup.conf.c_str());
    ProgramRun run = launcherRun(setup.installation, "taviw.exe", {"-console", "-nomsgbox"});
    run.likeTheShell = true;
    // Exit code 7 can arrive only if the launcher ends by itself. One that waited for console
    // input, as after a normal launch, would run into the time limit.
    EXPECT_EQ(runProgram(run, 20000).exitCode, 7u);
}

TEST(WindowedConsole, FatalErrorsStillUseTheBox) {
    Configured setup = configured();
    DeleteFileA(setup.conf.c_str());
    ProgramRun run = launcherRun(setup.installation, "taviw.exe", {"-console"});
    run.likeTheShell = true;
    // Without -nomsgbox the error has to be answered in its box even though a console was asked
    // for, so a plain runProgram would not do here.
    BoxedRun boxed = runAnsweringBox(run);
    EXPECT_EQ(boxed.box.value("text"),
              "Unable to open the following configuration file:\n[" + setup.conf + "]");
    EXPECT_EQ(boxed.result.exitCode, 7u);
}

} // namespace
