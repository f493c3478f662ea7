// The launchers run by build tools and services: TAVI_NOMSGBOX=1 and kaln's
// -nomsgbox put every message on the console, so that nothing waits for a
// user; message 17, decided before the options are read, honours a
// -nomsgbox that stands in the Unicode command line exactly.
#include "installation.h"
#include "test_support.h"
#include "vm_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The runs end at once or wait on a box: 10 s is far beyond the first.
const DWORD consoleLimitMs = 10000;

// The no_vm case appends the line "Java home tried: {jdk}" to this text. It wraps the pointer in
// std::string first, since two character pointers cannot be added.
const char* const noVmText =
    "Unable to find a Java Virtual Machine.\nTo point to a location of a Java Virtual Machine, "
    "please refer to the\nFerrantX6 Tavrin Install Guide (tavi\\install.html).";
// Ends right after "Argument: ", so that the tests of message 17 append the argument as shown,
// with its question marks, without a separator.
const char* const refusalText =
    "An argument cannot be passed on as it was given: this system's code page has no form for "
    "some of its characters (shown as ?).\nArgument: ";

// One installation with the paths that a test damages or quotes. makeUnattended fills it in, and
// each test makes its own, so that a file deleted in one does not reach the next.
struct Unattended {
    Installation installation;
    std::string program; // the launcher's copy in bin
    std::string conf;    // the configuration it reads
    std::string vm;      // the client VM's jvm.dll
    // The pairs that expand is given. The case tables are built before any installation exists, so
    // they write {conf} or {vm}, and each test fills in its own paths with this list.
    std::vector<std::pair<std::string, std::string>> places() const {
        return {{"jdk", installation.jdk},
                {"conf", conf},
                {"vm", vm},
                {"jvmcfg", installation.jdk + archJvmCfg()}};
    }
};

// Makes a setup that starts properly: launcher, configuration and VM all in place. A test then
// takes away or spoils one thing, so that the message it gets has one cause.
Unattended makeUnattended(const std::string& program, const FixtureSdk& sdk = FixtureSdk()) {
    Unattended setup;
    setup.installation = makeInstallation(sdk);
    setup.program = installLauncher(setup.installation, program);
    // Only kaln.exe has a configuration of its own. For taviw.exe this gives bin\tavi.conf, the
    // same file that tavi.exe reads.
    setup.conf = setup.installation.bin + (program == "kaln.exe" ? "\\kaln.conf" : "\\tavi.conf");
    setup.vm = setup.installation.jdk + "\\jre\\bin\\client\\jvm.dll";
    // "SetJavaVM client" has to agree with the client folder in the path above, or the troubles
    // made in that jvm.dll would not be met. The main class my.App is the one that the
    // main_class_missing row names as my/App.
    writeFile(setup.conf, "SetJavaHome " + setup.installation.jdk +
                              "\r\nSetJavaVM client\r\nSetMainClass my.App\r\n");
    return setup;
}

// kaln takes no -J option; the IDE launchers run without shell integration.
ProgramRun unattendedRun(const Unattended& setup, const std::string& program,
                         const std::vector<std::string>& args) {
    // Builds a run that does not yet ask for silence. The caller adds that, by -nomsgbox among the
    // arguments or by appending TAVI_NOMSGBOX to the environment made here.
    ProgramRun run;
    run.program = setup.program;
    if (program != "kaln.exe")
        run.args.push_back(quietShell);
    // Arguments may hold names in braces too: the redirect_fails row passes {jdk}\missing\out.txt,
    // which becomes a path below this run's own SDK.
    for (const std::string& arg : expand(args, setup.places()))
        run.args.push_back(arg);
    run.workDir = setup.installation.root;
    // Assigns the whole list, so a further variable must be appended after this function returns.
    // The fixed PATH keeps the machine's own search path out of the result.
    run.setEnv = {{"PATH", fixedPath}};
    return run;
}

// What arrange does to a finished setup. Failures that need an intact VM, such as a failed
// creation, use none here and are asked for through the settings instead.
enum class Trouble { none, noConfiguration, noVm, garbageVm, badJvmCfg };

// One message, whatever program and form show it. The rows leave out the "Error: " in front, which
// the test adds, but write out the closing line break.
struct MessageCase {
    const char* name;
    Trouble trouble;
    std::string settings; // the stand-in VM's
    std::vector<std::string> args;
    std::string message; // the console text after "Error: ", {jdk} and the like filled in
    // False for main_class_missing alone: its row stops at "The class path given to the VM: " and
    // leaves the path that follows unchecked.
    bool whole;          // the message is the whole output, else its beginning
    DWORD exitCode;
    // Has a default so that the rows for messages common to the three launchers can leave it out.
    bool windowedOnly = false; // the message of an option only taviw has
};

// Must come after makeUnattended, which writes the very files that are deleted or overwritten
// here.
void arrange(const Unattended& setup, Trouble trouble) {
    switch (trouble) {
    case Trouble::none:
        break;
    case Trouble::noConfiguration:
        DeleteFileA(setup.conf.c_str());
        break;
    // With the library gone the launcher finds no VM and ends with 2. The garbage file below is
    // found but cannot be loaded, which is a different message and number 3.
    case Trouble::noVm:
        DeleteFileA(setup.vm.c_str());
        break;
    case Trouble::garbageVm:
        // Two bytes are enough to make the file exist while no loader can accept it as a library.
        writeFile(setup.vm, "MZ");
        break;
    case Trouble::badJvmCfg:
        writeFile(setup.installation.jdk + archJvmCfg(), "-client KNOWN\n-server IF_SERVER\n");
        break;
    }
}

// The rows with windowedOnly set run on taviw.exe only; the others run on each launcher. A new row
// needs a name of its own, since the test names are made from it.
std::vector<MessageCase> messageCases() {
    return {
        {"configuration_missing",
         Trouble::noConfiguration,
         "",
         {},
         "Unable to open the following configuration file:\n[{conf}]\n",
         true,
         7},
        {"no_vm",
         Trouble::noVm,
         "",
         {},
         std::string(noVmText) + "\nJava home tried: {jdk}\n",
         true,
         2},
        {"vm_does_not_load",
         Trouble::garbageVm,
         "",
         {},
         "Unable to launch the Java Virtual Machine\nLocated at path:\n{vm}\n",
         true,
         3},
        {"vm_creation_fails",
         Trouble::none,
         "create-result=-1\n",
         {},
         "Unable to create an instance of the Java Virtual Machine\nLocated at path:\n{vm}\nRun "
         "with -verbose to see every option the VM was given.\n",
         true,
         4},
        {"main_class_missing",
         Trouble::none,
         "missing-class=my/App\n",
         {},
         "Unable to find main class.\nClass specified is: my/App\nThe class, in dot form: "
         "my.App\nThe class path given to the VM: ",
         false,
         5},
        {"jvm_cfg_entry",
         Trouble::badJvmCfg,
         "",
         {},
         "Unrecognized entry in jvm.cfg: -server IF_SERVER\nIn {jvmcfg}, line 2\n",
         true,
         14},
        {"conf_operand_missing",
         Trouble::none,
         "",
         {"-conf"},
         "-conf or -configure operand missing, configuration file name expected\n",
         true,
         11},
        {"out_of_memory",
         Trouble::none,
         "array-fails=1\n",
         {},
         "Out of memory, unable to invoke application.\n",
         true,
         6},
        {"mainclass_operand_missing",
         Trouble::none,
         "",
         {"-mainclass"},
         "-mainclass operand missing, no class specified\n",
         true,
         12},
        {"redirect_operand_missing",
         Trouble::none,
         "",
         {"-redirect"},
         "-redirect operand missing, file name expected\n",
         true,
         15,
         true},
        {"redirect_fails",
         Trouble::none,
         "",
         {"-redirect", "{jdk}\\missing\\out.txt"},
         "Unable to redirect console output\n",
         true,
         16,
         true},
    };
}

// The two ways to ask for the console: TAVI_NOMSGBOX=1 in the environment, or -nomsgbox as an
// argument.
enum class Form { environment, option };

struct UnattendedCase {
    MessageCase c;
    const char* program;
    Form form;
};

// GoogleTest finds this function through the namespace of the type and uses it to show the
// parameter. Without it a failure would show the bytes of the structure.
void PrintTo(const UnattendedCase& u, std::ostream* os) {
    *os << u.c.name << " " << u.program;
}

class UnattendedMessage : public testing::TestWithParam<UnattendedCase> {};

// No box: the message on standard output, its number the exit code.
TEST_P(UnattendedMessage, IsWrittenToTheConsole) {
    const UnattendedCase& u = GetParam();
    FixtureSdk sdk;
    // The settings have to be in the FixtureSdk before makeUnattended builds the installation from
    // it.
    sdk.settings = u.c.settings;
    Unattended setup = makeUnattended(u.program, sdk);
    arrange(setup, u.c.trouble);
    std::vector<std::string> args = u.c.args;
    // The option goes in front, so {"-conf"} becomes {"-nomsgbox", "-conf"}. Placed after it, the
    // option would be taken as the operand that the conf_operand_missing case needs to be absent.
    if (u.form == Form::option)
        args.insert(args.begin(), "-nomsgbox");
    ProgramRun run = unattendedRun(setup, u.program, args);
    if (u.form == Form::environment)
        run.setEnv.push_back({"TAVI_NOMSGBOX", "1"});
    // A launcher that opened a box would wait for a user who is not there. The limit turns that
    // into a timeout, which is checked before the output is looked at.
    RunResult result = runProgram(run, consoleLimitMs, "its end, with no box to wait on");
    ASSERT_FALSE(result.timedOut) << "the launcher waited, on a message box perhaps";
    std::string expected = "Error: " + expand(u.c.message, setup.places());
    // If the output is shorter than the expected beginning, substr returns just what there is. The
    // comparison then fails with both texts shown and does not throw.
    if (u.c.whole)
        EXPECT_EQ(result.out, expected);
    else
        EXPECT_EQ(result.out.substr(0, expected.size()), expected) << result.out;
    EXPECT_EQ(result.exitCode, u.c.exitCode) << result.out << result.err;
}

// Nine common messages give four cases each, the three launchers by environment and kaln by
// option, and the two windowed ones give one each: 9 * 4 + 2 = 38.
std::vector<UnattendedCase> unattendedCases() {
    std::vector<UnattendedCase> cases;
    for (const MessageCase& c : messageCases()) {
        // The continue also skips the kaln case at the end of the loop, because -redirect means
        // nothing to the other launchers.
        if (c.windowedOnly) {
            cases.push_back({c, "taviw.exe", Form::environment});
            continue;
        }
        for (const char* program : {"tavi.exe", "taviw.exe", "kaln.exe"})
            cases.push_back({c, program, Form::environment});
        // The IDE launchers' -nomsgbox has tests of its own.
        cases.push_back({c, "kaln.exe", Form::option});
    }
    return cases;
}

// GoogleTest wants names that are unique and made of letters, digits and underscores. kaln runs a
// row in both forms, so the suffix tells them apart: no_vm_kaln_env and no_vm_kaln_nomsgbox.
INSTANTIATE_TEST_SUITE_P(Cases, UnattendedMessage, testing::ValuesIn(unattendedCases()),
                         [](const testing::TestParamInfo<UnattendedCase>& info) {
                             std::string program = info.param.program;
                             return std::string(info.param.c.name) + "_" +
                                    program.substr(0, program.size() - 4) +
                                    (info.param.form == Form::option ? "_nomsgbox" : "_env");
                         });

// kaln consumes -nomsgbox: the compiler never sees it.
TEST(CompilerNoMessageBox, IsNotPassedToTheCompiler) {
    Unattended setup = makeUnattended("kaln.exe");
    std::string record = setup.installation.record;
    RunResult result =
        runProgram(unattendedRun(setup, "kaln.exe", {"-nomsgbox", "A.java"}), consoleLimitMs);
    // Ends the test here if the launch failed, as the record would then say nothing about the
    // arguments.
    ASSERT_EQ(result.exitCode, 0u) << result.out << result.err;
    std::vector<VmEvent> events = readVmRecord(record);
    // Compares the whole list, so an argument too many fails as much as a missing one.
    EXPECT_EQ(vmMainArguments(events), std::vector<std::string>{"A.java"});
    // The word is sought without its hyphen and anywhere in the option, so a property that carried
    // it as its value would be found as well.
    for (const std::string& option : vmOptions(events))
        EXPECT_EQ(option.find("nomsgbox"), std::string::npos) << option;
}

// Only the value 1 asks for no boxes: any other leaves the box, which the
// probe answers.
class NoMessageBoxValue : public testing::TestWithParam<const char*> {};

TEST_P(NoMessageBoxValue, OtherThanOneKeepsTheBox) {
    Unattended setup = makeUnattended("tavi.exe");
    // With its configuration gone the launcher has a message to give, number 7, and the only
    // question left is where it appears.
    DeleteFileA(setup.conf.c_str());
    ProgramRun run = unattendedRun(setup, "tavi.exe", {});
    run.setEnv.push_back({"TAVI_NOMSGBOX", GetParam()});
    BoxedRun boxed = runAnsweringBox(run);
    // The probe ends with 0 once it has found and answered the box; the text it read is of use
    // only then.
    ASSERT_EQ(boxed.box.exitCode, 0u) << "no message box appeared";
    EXPECT_EQ(boxed.box.value("text"),
              "Unable to open the following configuration file:\n[" + setup.conf + "]");
    // The message goes to one place only. In the box it has neither the "Error: " in front nor the
    // line break at the end that the console form has.
    EXPECT_EQ(boxed.result.out, "");
    EXPECT_EQ(boxed.result.exitCode, 7u);
}

INSTANTIATE_TEST_SUITE_P(Values, NoMessageBoxValue, testing::Values("0", "yes", "1 ", ""),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string value = info.param;
                             // value is a std::string, so these comparisons look at the characters
                             // and not at pointers. The names are spelled out because a blank or
                             // an empty text cannot be part of a test name.
                             return value == "0"     ? std::string("zero")
                                    : value == "yes" ? std::string("yes")
                                    : value == "1 "  ? std::string("one_and_a_blank")
                                                     : std::string("empty");
                         });

// The windowed launcher's help comes in a box; unattended it shows nothing
// and ends as the help does.
TEST(UnattendedHelp, WindowedLauncherShowsNoBox) {
    Unattended setup = makeUnattended("taviw.exe");
    ProgramRun run = unattendedRun(setup, "taviw.exe", {"-help"});
    run.setEnv.push_back({"TAVI_NOMSGBOX", "1"});
    // A help box would keep the launcher running until the limit, so ending in time is what shows
    // that none was opened.
    RunResult result = runProgram(run, consoleLimitMs, "its end, with no help box to wait on");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.out, "");
}

// ---------------------------------------------------------------------------
// Message 17 and -nomsgbox in the Unicode command line.

std::wstring widened(const std::string& text) {
    // With -1 as the length the count includes the closing zero: "abc" gives 4 under a code page
    // of one byte a character, and an empty text gives 1.
    int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], length);
    // Drops the closing zero, which the second call wrote into the text, so 4 becomes 3. Left in,
    // it would sit in the middle of the command line built from this and cut it short there.
    wide.resize(size_t(length - 1));
    return wide;
}

struct InexactCase {
    const char* name;
    std::wstring args; // after the program
    // Has a question mark for each character that the code page cannot give back exactly, even
    // where a similar one exists: a full-width hyphen is shown as "?", not as "-".
    std::string shown; // the argument the message names
    bool console;      // the message on the console, else in a box
    bool unattended;   // TAVI_NOMSGBOX=1
};

struct InexactRun {
    InexactCase c;
    const char* program;
};

void PrintTo(const InexactRun& run, std::ostream* os) {
    *os << run.c.name << " " << run.program;
}

class InexactArgument : public testing::TestWithParam<InexactRun> {};

// Runs one command line and expects message 17 in the place the case names. The text and the exit
// code are the same for both places; only the console form adds "Error: " and a line break.
TEST_P(InexactArgument, HonoursOnlyAnExactNoMessageBox) {
    const InexactCase& c = GetParam().c;
    std::string program = GetParam().program;
    Unattended setup = makeUnattended(program);
    ProgramRun run = unattendedRun(setup, program, {});
    // The arguments go in as wide text, since a std::string in the code page could not carry
    // U+FF02. The quotes keep a program path with blanks in one piece.
    run.wideCommandLine = L"\"" + widened(setup.program) + L"\" " + c.args;
    if (c.unattended)
        run.setEnv.push_back({"TAVI_NOMSGBOX", "1"});
    std::string message = refusalText + c.shown;
    if (c.console) {
        RunResult result = runProgram(run, consoleLimitMs, "its end, with no box to wait on");
        ASSERT_FALSE(result.timedOut) << "the launcher waited, on a message box perhaps";
        EXPECT_EQ(result.out, "Error: " + message + "\n");
        EXPECT_EQ(result.exitCode, 17u);
    } else {
        BoxedRun boxed = runAnsweringBox(run);
        ASSERT_EQ(boxed.box.exitCode, 0u) << "no message box appeared";
        EXPECT_EQ(boxed.box.value("text"), message);
        EXPECT_EQ(boxed.result.out, "");
        EXPECT_EQ(boxed.result.exitCode, 17u);
    }
    // The VM writes this file, so its absence shows that the launcher refused the argument before
    // it got as far as loading one.
    EXPECT_FALSE(fileExists(setup.installation.record)) << "a VM was loaded";
}

// Nine command lines on three launchers make 27 runs. Each run holds a copy of its case, so the
// local table may go when the function returns.
std::vector<InexactRun> inexactRuns() {
    const std::vector<InexactCase> cases = {
        // U+FF02 FULLWIDTH QUOTATION MARK: no exact form in 1252.
        {"nomsgbox_before", L"-nomsgbox a\xFF02.java", "a?.java", true, false},
        {"nomsgbox_after", L"a\xFF02.java -nomsgbox", "a?.java", true, false},
        // Unattended, the message is on the console whatever the arguments.
        {"unattended", L"a\xFF02.java", "a?.java", true, true},
        {"unattended_with_a_look_alike", L"\xFF0Dnomsgbox", "?nomsgbox", true, true},
        // U+FF0D FULLWIDTH HYPHEN-MINUS best-fits to '-': the look-alike is
        // itself the argument refused, and asks for nothing.
        {"look_alike_of_nomsgbox", L"\xFF0Dnomsgbox", "?nomsgbox", false, false},
        {"look_alike_and_a_lossy_name", L"\xFF0Dnomsgbox a\xFF02.java", "?nomsgbox", false, false},
        // A -nomsgbox in quotes is the same argument; one in other case is not.
        {"quoted_nomsgbox", L"\"-nomsgbox\" a\xFF02.java", "a?.java", true, false},
        {"upper_case_nomsgbox", L"-NOMSGBOX a\xFF02.java", "a?.java", false, false},
        // The operand of -conf is a file's name.
        {"nomsgbox_as_conf_operand", L"-conf -nomsgbox a\xFF02.java", "a?.java", false, false},
    };
    std::vector<InexactRun> runs;
    for (const InexactCase& c : cases)
        for (const char* program : {"tavi.exe", "taviw.exe", "kaln.exe"})
            runs.push_back({c, program});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Cases, InexactArgument, testing::ValuesIn(inexactRuns()),
                         [](const testing::TestParamInfo<InexactRun>& info) {
                             std::string program = info.param.program;
                             return std::string(info.param.c.name) + "_" +
                                    program.substr(0, program.size() - 4);
                         });

// Installed in a folder whose name the code page cannot hold, every launch
// ends with message 17 naming the program, and says why and what to do.
class OwnFolder : public testing::TestWithParam<const char*> {};

TEST_P(OwnFolder, IsNamedAsTheCause) {
    std::string program = GetParam();
    Unattended setup = makeUnattended(program);
    // U+0394 GREEK CAPITAL LETTER DELTA: no form in 1252.
    std::wstring folder = widened(setup.installation.root) + L"\\tools \x0394";
    // The bench's ANSI clean-up cannot remove such a folder: this test does.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    std::wstring copy = folder + L"\\" + widened(program);
    // FALSE lets the copy replace a file that is already there, just as the check above accepts a
    // folder that is already there.
    ASSERT_TRUE(CopyFileW(widened(setup.program).c_str(), copy.c_str(), FALSE));
    // Starts from an empty run and leaves out the program: its path holds a character that a
    // std::string in the code page cannot, so only the wide command line names it.
    ProgramRun run;
    run.wideCommandLine = L"\"" + copy + L"\" -help";
    run.workDir = setup.installation.root;
    run.setEnv = {{"PATH", fixedPath}, {"TAVI_NOMSGBOX", "1"}};
    RunResult result = runProgram(run, consoleLimitMs, "its end, with no box to wait on");
    ASSERT_FALSE(result.timedOut) << "the launcher waited, on a message box perhaps";
    // The delta is shown as a question mark, so the folder "tools Δ" appears as "tools ?"; the
    // rest of the path is unchanged.
    std::string shown = setup.installation.root + "\\tools ?\\" + program;
    EXPECT_EQ(result.out, "Error: " + std::string(refusalText) + shown +
                              "\nThe argument is this program's own path: the folder it is "
                              "installed in, or its name, has such a character.\nInstall the "
                              "launchers in a folder whose name the code page can hold, or use "
                              "the build with UTF-8 as its code page.\n");
    EXPECT_EQ(result.exitCode, 17u);
    // The copy has to go first, because RemoveDirectoryW does not remove a folder that still holds
    // a file.
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
}

INSTANTIATE_TEST_SUITE_P(Programs, OwnFolder, testing::Values("tavi.exe", "taviw.exe", "kaln.exe"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string program = info.param;
                             return program.substr(0, program.size() - 4);
                         });

// ---------------------------------------------------------------------------
// Both streams in one file, as after "> start.log 2>&1": the message comes
// after the lines on standard error that led to it.

struct OrderCase {
    const char* name;
    Trouble trouble;
    std::string settings;
    // Whole lines, each with its line break, as the message follows them directly in the file.
    std::string errLines; // before the message
    std::string message;  // its first line
};

struct OrderRun {
    OrderCase c;
    const char* program;
};

void PrintTo(const OrderRun& run, std::ostream* os) {
    *os << run.c.name << " " << run.program;
}

class OneFile : public testing::TestWithParam<OrderRun> {};

// Both streams go to one file, so the order of the text in it is the order in which the launcher's
// writes reached it. A message held back or sent too early would change the beginning compared
// here.
TEST_P(OneFile, HoldsTheMessageAfterItsReasons) {
    const OrderCase& c = GetParam().c;
    std::string program = GetParam().program;
    FixtureSdk sdk;
    sdk.settings = c.settings;
    Unattended setup = makeUnattended(program, sdk);
    arrange(setup, c.trouble);
    ProgramRun run = unattendedRun(setup, program, {"-nomsgbox"});
    run.outputFile = setup.installation.root + "\\start.log";
    RunResult result = runProgram(run, consoleLimitMs, "its end, with no box to wait on");
    ASSERT_FALSE(result.timedOut) << "the launcher waited, on a message box perhaps";
    std::string text;
    // Carriage returns are dropped so that the expected texts can be written with plain line
    // breaks.
    for (char ch : readFile(run.outputFile))
        if (ch != '\r')
            text += ch;
    // For vm_does_not_load this gives "Error: Error loading: {vm}", then "Error: Unable to launch
    // the Java Virtual Machine", with {vm} filled in. What follows the message's first line is not
    // compared.
    std::string expected = expand(c.errLines + "Error: " + c.message + "\n", setup.places());
    EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
}

// Three failures that write to standard error before their message, on three launchers: nine runs.
std::vector<OrderRun> orderRuns() {
    const std::vector<OrderCase> cases = {
        {"vm_does_not_load", Trouble::garbageVm, "", "Error: Error loading: {vm}\n",
         "Unable to launch the Java Virtual Machine"},
        {"no_vm", Trouble::noVm, "",
         "WARNING: Cannot find default VM \"client\" at {jdk}\nERROR: Cannot find VM at: "
         "{jdk}\nAborting!\n",
         "Unable to find a Java Virtual Machine."},
        {"main_class_missing", Trouble::none, "missing-class=my/App\n",
         "ERROR: Can't find my/App\n", "Unable to find main class."},
    };
    std::vector<OrderRun> runs;
    for (const OrderCase& c : cases)
        for (const char* program : {"tavi.exe", "taviw.exe", "kaln.exe"})
            runs.push_back({c, program});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Cases, OneFile, testing::ValuesIn(orderRuns()),
                         [](const testing::TestParamInfo<OrderRun>& info) {
                             std::string program = info.param.program;
                             return std::string(info.param.c.name) + "_" +
                                    program.substr(0, program.size() - 4);
                         });

} // namespace
