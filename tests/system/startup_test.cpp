// Start-up of the real IDE launchers: messages and exit codes, the
// configuration path, the early and the launcher options, long paths.
#include "installation.h"
#include "test_support.h"
#include "vm_record.h"

#include <gtest/gtest.h>

namespace {

// Kept as a template because the path differs from test to test; configOpenMessage fills in the
// %s. The tables further down spell the same text out, with placeholders such as {bin} in the
// brackets.
const char* const configOpenText = "Unable to open the following configuration file:\n[%s]";

// Replaces the two characters "%s" by plain text substitution, so a percent sign inside the path
// has no effect. With C:\x\y.conf the second line becomes [C:\x\y.conf]. The template must contain
// "%s": if find returned npos, replace would throw std::out_of_range.
std::string configOpenMessage(const std::string& path) {
    std::string text = configOpenText;
    return text.replace(text.find("%s"), 2, path);
}

// The directories one test works with. It has to outlive the run, since the expected texts are
// expanded from the same object after the launcher has ended.
struct LauncherSetup {
    Installation installation;
    std::string start; // the directory the user starts the launcher from
    // Pairs a placeholder name with its value for expand, so that a static table can speak of
    // directories that exist only once the test runs. The drive is the first two characters of
    // start, "Z:" for Z:\t\start, which requires a start path that begins with a drive letter.
    std::vector<std::pair<std::string, std::string>> places() const {
        return {{"bin", installation.bin},
                {"start", start},
                {"drive", start.substr(0, 2)},
                {"root", installation.root}};
    }
};

// Builds an installation without writing a tavi.conf, so a launcher that gets through its options
// stops at message 7 and names the path it tried. The start directory is separate from bin, which
// lets a test tell which of the two a relative name was resolved against.
LauncherSetup makeSetup() {
    LauncherSetup setup;
    setup.installation = makeInstallation();
    setup.start = setup.installation.root + "\\start";
    makeDirectories(setup.start);
    return setup;
}

// Prepares a run without starting it. Placeholders in args are expanded here, so callers can pass
// table entries as they stand. An empty name keeps the program's own name: the cases with ""
// expect tavi.conf, while a copy called kaln.com looks for kaln.conf.
ProgramRun startedRun(const LauncherSetup& setup, const std::string& program,
                      const std::string& name, const std::vector<std::string>& args) {
    ProgramRun run = launcherRun(setup.installation, program, expand(args, setup.places()), name);
    // Set after launcherRun so that it holds whatever that call chose; the expectations written
    // with {start} depend on it.
    run.workDir = setup.start;
    return run;
}

// Fatal messages in their box form: the box a user sees and the exit code.
struct BoxCase {
    // Becomes the last part of the test's name, so googletest needs it to be unique within the
    // suite and made of letters, digits and underscores.
    const char* name;
    const char* program;
    const char* copyName;
    std::vector<std::string> args;
    // Compared as it stands; unlike text, it goes through no placeholder expansion.
    const char* caption;
    const char* text; // with {bin}, {start} and the like
    DWORD exitCode;
};

class FatalMessageBox : public testing::TestWithParam<BoxCase> {};

// The launcher blocks while its box is open, so runAnsweringBox has to deal with the box for the
// run to end. It hands back two results: box, what was read from the message box, and result, how
// the launcher itself ended.
TEST_P(FatalMessageBox, ShowsTheErrorAndEndsWithItsNumber) {
    const BoxCase& c = GetParam();
    LauncherSetup setup = makeSetup();
    BoxedRun run = runAnsweringBox(startedRun(setup, c.program, c.copyName, c.args));
    // This is the exit code of the box report, not the launcher's. The test stops here on failure
    // because the values compared below would mean nothing without a box.
    ASSERT_EQ(run.box.exitCode, 0u) << "no message box appeared";
    EXPECT_EQ(run.box.value("caption"), c.caption);
    EXPECT_EQ(run.box.value("text"), expand(c.text, setup.places()));
    EXPECT_EQ(run.box.value("icon"), "error");
    EXPECT_EQ(run.box.value("buttons"), "OK");
    EXPECT_EQ(run.result.exitCode, c.exitCode);
    // The error is reported in one place: when a box was shown, standard output stays empty.
    EXPECT_EQ(run.result.out, "");
}

// The cases pair an option or file name with its message number. KALN.EXE changes both caption and
// configuration name, whereas kaln.com changes just the configuration name. After -conf, the word
// -nomsgbox is taken as a file name, so the box form stays in force. The redirect to
// {root}\missing fails because makeSetup creates no such directory. The second -console fails
// since a Windows process can have one console at most.
INSTANTIATE_TEST_SUITE_P(
    Cases, FatalMessageBox,
    testing::Values(BoxCase{"console_launcher",
                            "tavi.exe",
                            "",
                            {},
                            defaultTitle,
                            "Unable to open the following configuration file:\n[{bin}\\tavi.conf]",
                            7},
                    BoxCase{"windowed_launcher",
                            "taviw.exe",
                            "",
                            {},
                            defaultTitle,
                            "Unable to open the following configuration file:\n[{bin}\\tavi.conf]",
                            7},
                    BoxCase{"copy_named_as_compiler",
                            "tavi.exe",
                            "KALN.EXE",
                            {},
                            "Ferrant Java Compiler X7",
                            "Unable to open the following configuration file:\n[{bin}\\KALN.conf]",
                            7},
                    BoxCase{"copy_named_kaln_com",
                            "tavi.exe",
                            "kaln.com",
                            {},
                            defaultTitle,
                            "Unable to open the following configuration file:\n[{bin}\\kaln.conf]",
                            7},
                    BoxCase{
                        "conf_takes_nomsgbox_as_operand",
                        "tavi.exe",
                        "",
                        {"-conf", "-nomsgbox"},
                        defaultTitle,
                        "Unable to open the following configuration file:\n[{start}\\-nomsgbox]",
                        7},
                    BoxCase{"conf_operand_missing",
                            "tavi.exe",
                            "",
                            {"-conf"},
                            defaultTitle,
                            "-conf or -configure operand missing, configuration file name expected",
                            11},
                    BoxCase{"configure_operand_missing",
                            "taviw.exe",
                            "",
                            {"-configure"},
                            defaultTitle,
                            "-conf or -configure operand missing, configuration file name expected",
                            11},
                    BoxCase{"redirect_operand_missing",
                            "taviw.exe",
                            "",
                            {"-redirect"},
                            defaultTitle,
                            "-redirect operand missing, file name expected",
                            15},
                    BoxCase{"redirect_file_cannot_be_created",
                            "taviw.exe",
                            "",
                            {"-redirect", "{root}\\missing\\out.txt"},
                            defaultTitle,
                            "Unable to redirect console output",
                            16},
                    BoxCase{"second_console",
                            "taviw.exe",
                            "",
                            {"-console", "-console"},
                            defaultTitle,
                            "Unable to allocate console",
                            1}),
    [](const testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

// The console form: three writes to standard output, no box.
struct ConsoleCase {
    const char* name;
    const char* program;
    const char* copyName;
    std::vector<std::string> args;
    // The complete expected output, with the "Error: " prefix and the final newline, after
    // placeholder expansion.
    const char* out;
    DWORD exitCode;
};

class FatalMessageOnConsole : public testing::TestWithParam<ConsoleCase> {};

// Nobody answers a box in this test, so a launcher that showed one would block until the 20
// seconds are over. Checking timedOut first gives that failure its own message instead of a
// puzzling difference in output.
TEST_P(FatalMessageOnConsole, WritesTheErrorToStandardOutput) {
    const ConsoleCase& c = GetParam();
    LauncherSetup setup = makeSetup();
    RunResult result = runProgram(startedRun(setup, c.program, c.copyName, c.args), 20000);
    ASSERT_FALSE(result.timedOut) << "the launcher waited, for a message box perhaps";
    EXPECT_EQ(result.out, expand(c.out, setup.places()));
    EXPECT_EQ(result.exitCode, c.exitCode);
}

// Where an operand is missing, -nomsgbox stands before the faulty option; placed after it, it
// would be consumed as the operand and the error under test would not arise. The last case ends in
// a bare -redirect, which gives 15 with taviw.exe but 7 with tavi.exe.
INSTANTIATE_TEST_SUITE_P(
    Cases, FatalMessageOnConsole,
    testing::Values(
        ConsoleCase{"console_launcher",
                    "tavi.exe",
                    "",
                    {"-nomsgbox"},
                    "Error: Unable to open the following configuration file:\n[{bin}\\tavi.conf]\n",
                    7},
        ConsoleCase{"windowed_launcher",
                    "taviw.exe",
                    "",
                    {"-nomsgbox"},
                    "Error: Unable to open the following configuration file:\n[{bin}\\tavi.conf]\n",
                    7},
        ConsoleCase{"conf_operand_missing",
                    "tavi.exe",
                    "",
                    {"-nomsgbox", "-conf"},
                    "Error: -conf or -configure operand missing, configuration file name "
                    "expected\n",
                    11},
        ConsoleCase{"redirect_operand_missing",
                    "taviw.exe",
                    "",
                    {"-nomsgbox", "-redirect"},
                    "Error: -redirect operand missing, file name expected\n",
                    15},
        // The console launcher knows neither -console nor -redirect: nothing
        // takes its output away, no operand is missing.
        ConsoleCase{"console_launcher_has_no_console_option",
                    "tavi.exe",
                    "",
                    {"-console", "-nomsgbox", "-redirect"},
                    "Error: Unable to open the following configuration file:\n[{bin}\\tavi.conf]\n",
                    7}),
    [](const testing::TestParamInfo<ConsoleCase>& info) { return info.param.name; });

// Which configuration file the launcher reads, as MessageId 7 names it.
struct ConfigPathCase {
    const char* name;
    const char* program;
    const char* copyName;
    std::vector<std::string> args;
    // The path as the launcher prints it, which can differ from what was typed: sub/my.conf is
    // expected with backslashes and below {start}.
    const char* expectedPath;
};

class ConfigurationPath : public testing::TestWithParam<ConfigPathCase> {};

// Relies on the configuration file being absent: the launcher then prints the path it worked out,
// and that makes the resolution visible without a readable file or a VM.
TEST_P(ConfigurationPath, IsNamedInTheMessage) {
    const ConfigPathCase& c = GetParam();
    LauncherSetup setup = makeSetup();
    // Used by the case that passes -startingcwd:{root}\other; for the others it is merely an extra
    // directory.
    makeDirectories(setup.installation.root + "\\other");
    // Goes in front of the case's own arguments so that a -conf among them cannot take it as its
    // operand.
    std::vector<std::string> args = {"-nomsgbox"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult result = runProgram(startedRun(setup, c.program, c.copyName, args), 20000);
    EXPECT_EQ(result.out,
              "Error: " + configOpenMessage(expand(c.expectedPath, setup.places())) + "\n");
    EXPECT_EQ(result.exitCode, 7u);
}

// For the default name the extension is cut at the last dot, then one final w of either case is
// dropped: TAVIW.EXE gives TAVIW, then TAVI.conf. The file name decides, not the program, so a
// copy of tavi.exe called view.exe looks for vie.conf. A relative -conf is joined to the starting
// directory, a rooted one gets that directory's drive, and C:y.conf is passed on without being
// resolved.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationPath,
    testing::Values(
        ConfigPathCase{
            "windowed_name_upper_case", "taviw.exe", "TAVIW.EXE", {}, "{bin}\\TAVI.conf"},
        ConfigPathCase{"name_ending_in_w", "tavi.exe", "view.exe", {}, "{bin}\\vie.conf"},
        ConfigPathCase{"console_name", "tavi.exe", "tavi.exe", {}, "{bin}\\tavi.conf"},
        ConfigPathCase{
            "last_dot_starts_the_extension", "tavi.exe", "tavi.v2.exe", {}, "{bin}\\tavi.v2.conf"},
        ConfigPathCase{
            "conf_relative", "tavi.exe", "", {"-conf", "sub/my.conf"}, "{start}\\sub\\my.conf"},
        ConfigPathCase{"conf_rooted", "tavi.exe", "", {"-conf", "\\my.conf"}, "{drive}\\my.conf"},
        ConfigPathCase{"conf_rooted_with_slash",
                       "tavi.exe",
                       "",
                       {"-conf", "/etc/my.conf"},
                       "{drive}\\etc\\my.conf"},
        ConfigPathCase{"conf_drive", "tavi.exe", "", {"-conf", "C:/x/y.conf"}, "C:\\x\\y.conf"},
        ConfigPathCase{"conf_drive_relative", "tavi.exe", "", {"-conf", "C:y.conf"}, "C:y.conf"},
        ConfigPathCase{"conf_network",
                       "tavi.exe",
                       "",
                       {"-conf", "//nohost/share/t.conf"},
                       "\\\\nohost\\share\\t.conf"},
        ConfigPathCase{"last_conf_wins",
                       "taviw.exe",
                       "",
                       {"-conf", "a.conf", "-configure", "b.conf"},
                       "{start}\\b.conf"},
        ConfigPathCase{
            "other_case_is_no_option", "tavi.exe", "", {"-Conf", "a.conf"}, "{bin}\\tavi.conf"},
        ConfigPathCase{"starting_directory_given",
                       "tavi.exe",
                       "",
                       {"-startingcwd:{root}\\other", "-conf", "x.conf"},
                       "{root}\\other\\x.conf"},
        ConfigPathCase{"starting_directory_empty",
                       "tavi.exe",
                       "",
                       {"-startingcwd:", "-conf", "x.conf"},
                       "{start}\\x.conf"},
        ConfigPathCase{"early_options_removed",
                       "tavi.exe",
                       "",
                       {"-pid:-1", "-startingcwd:", "-conf", "y.conf"},
                       "{start}\\y.conf"}),
    [](const testing::TestParamInfo<ConfigPathCase>& info) { return info.param.name; });

// The sleeper runs for 3 seconds, and the launcher, told its process id, has nothing else to do
// but fail on the missing configuration. If it ignored the option it would normally be back long
// before the sleeper ends, and hasEnded would be false.
TEST(ProcessWait, LauncherWaitsUntilTheNamedProcessHasEnded) {
    LauncherSetup setup = makeSetup();
    ProgramRun sleeper;
    sleeper.program = binDirectory() + "\\winprobe.exe";
    sleeper.args = {"sleep", "3000"};
    RunningProgram waitedFor(sleeper);
    // The process id used below has a meaning only if the sleeper really started.
    ASSERT_TRUE(waitedFor.started());

    ProgramRun run = startedRun(setup, "tavi.exe", "",
                                {"-nomsgbox", "-pid:" + std::to_string(waitedFor.processId())});
    // The limit is far above the 3 seconds of the sleeper, so a slow machine does not turn a
    // correct wait into a timeout.
    RunResult result = runProgram(run, 90000);
    EXPECT_TRUE(waitedFor.hasEnded()) << "the launcher did not wait";
    // After the wait the start goes on as usual, up to the missing tavi.conf.
    EXPECT_EQ(result.exitCode, 7u);
    EXPECT_EQ(result.out,
              "Error: " + configOpenMessage(setup.installation.bin + "\\tavi.conf") + "\n");
}

// Operands that name no process to wait for: the launcher goes on at once and
// the option goes nowhere else.
TEST(ProcessWait, InvalidOperandsWaitForNothing) {
    LauncherSetup setup = makeSetup();
    // An empty operand, a negative number and a word that is no number. One setup serves the three
    // runs, as none of them needs a fresh installation.
    for (const char* arg : {"-pid:", "-pid:-1", "-pid:abc"}) {
        RunResult result = runProgram(startedRun(setup, "tavi.exe", "", {"-nomsgbox", arg}), 20000);
        EXPECT_EQ(result.exitCode, 7u) << arg;
        // Comparing the whole output also shows that the launcher prints no complaint about the
        // operand.
        EXPECT_EQ(result.out,
                  "Error: " + configOpenMessage(setup.installation.bin + "\\tavi.conf") + "\n")
            << arg;
    }
}

// The redirect file is created relative to the current directory: the
// launcher's own, unless the starting directory was given.
struct RedirectCase {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    // Must be "" and not a null pointer when no file is expected, because the test reads its first
    // character.
    const char* createdFile; // "" when none
    // Checked in every case. It names the place where the file would land if the other directory
    // were current, or if the option were obeyed by a launcher that should ignore it.
    const char* absentFile;
};

class Redirect : public testing::TestWithParam<RedirectCase> {};

// The missing configuration ends each run with 7, which comes after the redirection: the file
// already exists by then, and no VM is needed.
TEST_P(Redirect, CreatesItsFileInTheCurrentDirectory) {
    const RedirectCase& c = GetParam();
    LauncherSetup setup = makeSetup();
    // Given some content so that finding the file empty afterwards proves it was truncated, not
    // just left alone. It matters to the existing_file_emptied case.
    writeFile(setup.installation.bin + "\\old.txt", "earlier output");
    RunResult result = runProgram(startedRun(setup, c.program, "", c.args), 20000);
    EXPECT_EQ(result.exitCode, 7u);
    // The launcher's own messages keep the stream they had.
    EXPECT_NE(result.out.find("Error: Unable to open"), std::string::npos);
    if (*c.createdFile) {
        std::string created = expand(c.createdFile, setup.places());
        EXPECT_TRUE(fileExists(created)) << created;
        // Empty also because message 7 went to the launcher's original standard output, as checked
        // above.
        EXPECT_EQ(readFile(created), "");
    }
    EXPECT_FALSE(fileExists(expand(c.absentFile, setup.places())));
}

// A relative -redirect is resolved differently from a relative -conf: started from {start},
// out.txt lands in {bin}, while -conf x.conf means {start}\x.conf. Giving -startingcwd:{start}
// makes {start} the place for the redirect file as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, Redirect,
    testing::Values(RedirectCase{"relative_to_launcher_directory",
                                 "taviw.exe",
                                 {"-redirect", "out.txt", "-nomsgbox"},
                                 "{bin}\\out.txt",
                                 "{start}\\out.txt"},
                    RedirectCase{"existing_file_emptied",
                                 "taviw.exe",
                                 {"-redirect", "old.txt", "-nomsgbox"},
                                 "{bin}\\old.txt",
                                 "{start}\\old.txt"},
                    RedirectCase{"starting_directory_stays_current",
                                 "taviw.exe",
                                 {"-startingcwd:{start}", "-redirect", "out.txt", "-nomsgbox"},
                                 "{start}\\out.txt",
                                 "{bin}\\out.txt"},
                    RedirectCase{"console_launcher_ignores_it",
                                 "tavi.exe",
                                 {"-redirect", "out.txt", "-nomsgbox"},
                                 "",
                                 "{bin}\\out.txt"}),
    [](const testing::TestParamInfo<RedirectCase>& info) { return info.param.name; });

// The redirect file is the launcher's own: no child inherits it. Its update
// process gets a duplicate (tests/desktop/update_output_test.cpp).
TEST(Redirect, FileIsNoStandardHandleChildrenInherit) {
    FixtureSdk sdk;
    sdk.settings = "record-handles=1\n";
    Installation installation = makeInstallation(sdk);
    // With a configuration that names the JDK the launcher gets past message 7 and goes on to
    // create a VM, whose record is read below.
    writeFile(installation.bin + "\\tavi.conf", "SetJavaHome " + installation.jdk + "\r\n");
    RunResult result = runProgram(
        launcherRun(installation, "taviw.exe", {"-redirect", "out.txt", "-multi"}), 30000);
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    std::vector<VmEvent> events = readVmRecord(installation.record);
    const VmEvent* handles = firstEvent(events, "standardHandles");
    // The record is the sole evidence here, so a missing event ends the test before the pointer is
    // used.
    ASSERT_TRUE(handles) << "no VM was created";
    EXPECT_EQ(handles->fields, (std::vector<std::string>{"private", "private"}));
    // Confirms that the redirection took place; otherwise the handles would say nothing about a
    // redirected run.
    EXPECT_TRUE(fileExists(installation.bin + "\\out.txt"));
}

// A program that the IDE's Java side starts outlives the IDE; the user's next
// launch with the same -redirect file still starts (no message 16).
TEST(Redirect, NextLaunchGetsTheFileWhileAProgramTheIdeStartedRuns) {
    // Two launches share one installation and one ide.log. The first leaves a child running, the
    // second must open the file while that child is alive. An inherited handle to the file could
    // block the second launch, which would then end with 16.
    Installation installation = makeInstallation();
    writeFile(installation.bin + "\\tavi.conf", "SetJavaHome " + installation.jdk + "\r\n");
    // Started as from the shell: no pipe of the test's passes to the program.
    ProgramRun first =
        launcherRun(installation, "taviw.exe", {"-nomsgbox", "-redirect", "ide.log", "-multi"});
    first.likeTheShell = true;
    // The program path is quoted inside the value so that a directory with spaces stays one word.
    // Sleeping 20 seconds lets the child outlive the first launcher.
    first.setEnv = {
        {"TAVI_STANDIN", "start-child=\"" + binDirectory() + "\\winprobe.exe\" sleep 20000"}};
    EXPECT_EQ(runProgram(first, 30000).exitCode, 0u);
    std::vector<VmEvent> events = readVmRecord(installation.record);
    const VmEvent* child = firstEvent(events, "startedChild");
    ASSERT_TRUE(child) << "no VM was created";
    // strtoul gives 0 for text that is no number, which the next check rejects.
    DWORD pid = strtoul(child->fields[0].c_str(), nullptr, 10);
    ASSERT_NE(pid, 0u) << child->fields[0];
    // SYNCHRONIZE is needed for the waits and PROCESS_TERMINATE for the clean-up. While this
    // handle is open, Windows does not give the process id to another process.
    HANDLE program = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    ASSERT_TRUE(program);
    // A wait of zero just asks for the state: WAIT_TIMEOUT means still running. If the child had
    // ended, the second launch would prove nothing. The cast gives both sides the same unsigned
    // type.
    EXPECT_EQ(WaitForSingleObject(program, 0), DWORD(WAIT_TIMEOUT)) << "the program has ended";

    // The same arguments as before but without TAVI_STANDIN, so this launch is not told to start a
    // child.
    ProgramRun next =
        launcherRun(installation, "taviw.exe", {"-nomsgbox", "-redirect", "ide.log", "-multi"});
    next.likeTheShell = true;
    // EXPECT and not ASSERT, so that a failure still reaches the lines that end the child and
    // close its handle.
    EXPECT_EQ(runProgram(next, 30000).exitCode, 0u) << "message 16: the program holds ide.log";
    TerminateProcess(program, 0);
    // TerminateProcess returns before the process is gone; the wait gives it up to 5 seconds to
    // end and let go of its files.
    WaitForSingleObject(program, 5000);
    CloseHandle(program);
}

// -redirect takes the next argument whatever it looks like. The option -nomsgbox is therefore not
// in force, the error comes as a box, and a file of that name appears in bin.
TEST(Redirect, NomsgboxAfterRedirectNamesTheFile) {
    LauncherSetup setup = makeSetup();
    BoxedRun run = runAnsweringBox(startedRun(setup, "taviw.exe", "", {"-redirect", "-nomsgbox"}));
    EXPECT_EQ(run.box.value("text"), configOpenMessage(setup.installation.bin + "\\tavi.conf"));
    EXPECT_EQ(run.result.exitCode, 7u);
    EXPECT_TRUE(fileExists(setup.installation.bin + "\\-nomsgbox"));
}

// Paths longer than 260 characters are used whole, or the step that cannot
// use them says so; a cut path is never used.
std::string longDirectoryBelow(const std::string& root, size_t minimumLength) {
    // Adds levels until the path is long enough. Each of the first ten adds 49 characters: 8 for
    // "\segment", 1 digit and 40 times x. From a root of 60 characters and a minimum of 300, five
    // levels give 305. The length is spread over several levels because a single name may not
    // exceed 255 characters. A root that is already long enough is returned unchanged.
    std::string dir = root;
    for (int i = 0; dir.size() < minimumLength; ++i)
        dir += "\\segment" + std::to_string(i) + std::string(40, 'x');
    makeDirectories(dir);
    return dir;
}

// Builds its run by hand instead of through startedRun, because the executable itself has to lie
// in the long directory.
TEST(LongPaths, ExecutableDirectoryLongerThanMaxPath) {
    LauncherSetup setup = makeSetup();
    std::string dir = longDirectoryBelow(setup.installation.root, 300);
    ProgramRun run;
    run.program = dir + "\\tavi.exe";
    ASSERT_TRUE(copyFile(binDirectory() + "\\tavi.exe", run.program));
    run.workDir = setup.start;
    // The message comes before -nomsgbox has been seen, in its box form.
    RunningProgram launcher(run);
    if (!launcher.started())
        GTEST_SKIP() << "this system starts no program from a path longer than MAX_PATH";
    // Comes before finish, since the launcher cannot end while its box is open.
    ProbeReport box = probeBox(launcher.processId());
    RunResult result = launcher.finish();
    // Two outcomes are accepted: the launcher says it cannot make the long directory current, or
    // it goes on and names the full configuration path. A shortened path matches neither.
    if (result.exitCode == 10) {
        EXPECT_EQ(box.value("text"),
                  "Unable to set the current directory based on the module file name");
    } else {
        EXPECT_EQ(result.exitCode, 7u);
        EXPECT_EQ(box.value("text"), configOpenMessage(dir + "\\tavi.conf"));
    }
}

// The configuration path is one character longer than the executable's: an
// executable path of 259 characters gives one that no longer fits MAX_PATH.
TEST(LongPaths, ConfigurationPathLongerThanMaxPath) {
    LauncherSetup setup = makeSetup();
    std::string dir = setup.installation.root + "\\long";
    // Solves dir + "\" + name + ".exe" = 259 for the name. A dir of 60 characters leaves 194, and
    // the .conf path is then 60 + 1 + 194 + 5 = 260, one more than MAX_PATH holds beside its
    // terminating null. The dir must stay below 254 characters, or the unsigned subtraction would
    // wrap around.
    std::string name = std::string(259 - dir.size() - 1 - 4, 'n');
    ProgramRun run;
    run.program = dir + "\\" + name + ".exe";
    // Guards the arithmetic above: with another length the run would no longer test the boundary.
    ASSERT_EQ(run.program.size(), 259u);
    ASSERT_TRUE(copyFile(binDirectory() + "\\tavi.exe", run.program));
    run.workDir = setup.start;
    run.args = {"-nomsgbox"};
    RunResult result = runProgram(run, 20000);
    EXPECT_EQ(result.exitCode, 7u);
    EXPECT_EQ(result.out, "Error: " + configOpenMessage(dir + "\\" + name + ".conf") + "\n");
}

// Here the launcher lies at its ordinary path and the length comes in through -startingcwd. The
// relative x.conf is joined to it, so the printed path shows whether the long directory was kept
// whole.
TEST(LongPaths, StartingDirectoryLongerThanMaxPath) {
    LauncherSetup setup = makeSetup();
    std::string dir = longDirectoryBelow(setup.installation.root, 300);
    RunResult result = runProgram(
        startedRun(setup, "tavi.exe", "", {"-nomsgbox", "-startingcwd:" + dir, "-conf", "x.conf"}),
        20000);
    EXPECT_EQ(result.exitCode, 7u);
    EXPECT_EQ(result.out, "Error: " + configOpenMessage(dir + "\\x.conf") + "\n");
}

} // namespace
