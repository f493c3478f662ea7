// The command line over the configuration: each rule in its order.
#include "command_line.h"
#include "directives.h"
#include "launch_config.h"
#include "output_capture.h"
#include "process_flags.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how interpretCommandLine changes a LaunchConfig. The function interpret prepares a
// starting directory, the known VM names and an optional configured VM, then runs the
// interpretation with both standard streams captured. The table's test turns the resulting
// configuration into short texts, with flagsOf for the switches, and compares them with the row.
// Separate tests cover what the table does not compare, such as warnings, the user home and the
// main class, and those that end the process run as death tests. The joining of relative names is
// tested on its own through resolveAgainst.
std::string flagsOf(const LaunchConfig& config) {
    // The order is fixed and each word is followed by a space, so an expected text like "update
    // newInstance " has to keep its last space.
    std::string flags;
    if (config.updateMode)
        flags += "update ";
    if (config.newInstance)
        flags += "newInstance ";
    if (config.verbose)
        flags += "verbose ";
    return flags;
}

// What the interpretation leaves. {start} stands for the starting directory,
// which holds the file "exists.txt" and the directory "sub".
struct CommandLineCase {
    // The last part of the test's name for rows of the table. The separate tests leave it empty,
    // as they do not register their cases.
    const char* name;
    std::vector<std::string> args;
    // Each argument stands in its own brackets, which keeps empty entries and spaces visible:
    // "-J-Xmx1g" and "-J" give the options [-Xmx1g][].
    std::string appArgs;
    // Counts the arguments taken as names, whether or not the file exists; options passed on to
    // the application do not count.
    int fileArgCount;
    std::string flags;
    std::string vmOptions = "";
    std::string vmName = "<none>";
    std::string out = "";
    std::string classPath = "<none>";
    std::string configuredVm = ""; // SetJavaVM before the command line
    // When set, the forms of the help option are passed on as -help; otherwise the first of them
    // ends the process.
    bool handleHelp = false;
};

// Has to be new for each interpretation, because interpret adds to the configuration it finds
// here.
struct CommandLineRun {
    LaunchConfig config;
    std::string out;
    std::string err;
    std::string start;
};

// Does in one place what the launcher would have done before reading its arguments. The results go
// into run, and the caller needs run.start to expand the expected texts.
void interpret(CommandLineRun& run, const CommandLineCase& c) {
    std::string dir = freshTestDirectory();
    run.start = dir + "\\start";
    // The file and the directory must exist beforehand, because a relative name becomes absolute
    // only if it is found in the starting directory.
    writeFile(run.start + "\\exists.txt", "x");
    makeDirectories(run.start + "\\sub");
    // Only names registered here count as VM options. -hotspot is not among them and so ends up as
    // an argument of the application.
    addVmAlias(run.config, "client", "client");
    addVmAlias(run.config, "server", "server");
    // Applied before the arguments, as a configuration file would be, so that rows can show what
    // -debug makes of a VM already chosen.
    if (!c.configuredVm.empty())
        applyDirective(run.config, SetJavaVM, c.configuredVm.c_str());
    run.config.handleHelp = c.handleHelp;
    std::vector<std::string> args = expand(c.args, {{"start", run.start}});
    args.insert(args.begin(), "tavi.exe");
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here on. The program's
    // name was inserted before this loop for that reason.
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    // The closing null follows the C convention for argv and is not counted in the size passed
    // below.
    argv.push_back(nullptr);
    // The captures are nested so that one interpretation serves both streams, each with its own
    // file.
    run.err = captureStandardError(dir + "\\err.txt", [&] {
        run.out = captureStandardOutput(dir + "\\out.txt", [&] {
            interpretCommandLine(run.config, int(args.size()), argv.data(), run.start.c_str());
        });
    });
}

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

// Standard error is not compared here; the warnings have their own test below.
TEST_P(CommandLine, LeavesTheConfigurationAsItsRulesSay) {
    const CommandLineCase& c = GetParam();
    CommandLineRun run;
    interpret(run, c);
    auto places = std::vector<std::pair<std::string, std::string>>{{"start", run.start}};
    EXPECT_EQ(bracketed(run.config.appArgs), expand(c.appArgs, places));
    EXPECT_EQ(run.config.fileArgCount, c.fileArgCount);
    EXPECT_EQ(flagsOf(run.config), c.flags);
    EXPECT_EQ(bracketed(run.config.vmOptions), c.vmOptions);
    EXPECT_EQ(textOrNone(run.config.vmName), c.vmName);
    EXPECT_EQ(run.out, expand(c.out, places));
    EXPECT_EQ(textOrNone(run.config.classPath.text), c.classPath);
}

const char* const portNotice = "\n*** Port is 4000 ***\n*** Waiting for JPDA debugger connection\n";
// The port must be the same as in portNotice, since the user is told where to connect a debugger.
const char* const jdwpOptions = "[-Xdebug][-Xrunjdwp:transport=dt_socket,server=y,address=4000]";
const char* const remoteJar = "..\\lib\\tavi-remote.jar";

// Order matters in several rows. -debug looks at the VM chosen so far: after -client it adds the
// JDWP options, but in "-debug -client" it has already settled on -XXdebug, and only the VM name
// changes afterwards. Likewise -verbose reports only the arguments behind it. -mainclass takes the
// next argument even if that starts with a dash. Names of directives ignore case, while VM names
// do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CommandLineCase{"no_arguments", {}, "", 0, ""},
        CommandLineCase{"empty_entries_skipped", {"", "a", ""}, "[a]", 1, ""},
        CommandLineCase{"relative_existing_file_made_absolute",
                        {"exists.txt", "sub"},
                        "[{start}\\exists.txt][{start}\\sub]",
                        2,
                        ""},
        CommandLineCase{"relative_missing_file_as_typed", {"missing.txt"}, "[missing.txt]", 1, ""},
        CommandLineCase{"rooted_names_never_joined",
                        {"C:\\x.txt", "\\exists.txt", "/exists.txt", "Z:exists.txt"},
                        "[C:\\x.txt][\\exists.txt][/exists.txt][Z:exists.txt]",
                        4,
                        ""},
        CommandLineCase{"verbose_reports_later_arguments",
                        {"missing.txt", "-verbose", "exists.txt", "other.txt"},
                        "[missing.txt][{start}\\exists.txt][other.txt]",
                        3,
                        "verbose ",
                        "",
                        "<none>",
                        "Added sanitized app cmd line arg: {start}\\exists.txt\n"
                        "Added app cmd line arg: other.txt\n"},
        CommandLineCase{"vm_option_passed", {"-J-Xmx1g", "-J"}, "", 0, "", "[-Xmx1g][]"},
        CommandLineCase{"lower_case_j_is_an_argument", {"-j-Xmx1g"}, "[-j-Xmx1g]", 0, ""},
        CommandLineCase{"directive_overridden_any_case",
                        {"--setJAVAvm=server", "--AddVMOption=-Dp=a=b"},
                        "",
                        0,
                        "",
                        "[-Dp=a=b]",
                        "server"},
        CommandLineCase{
            "directive_without_equals_ignored", {"--SetJavaVM", "--", "--=x"}, "", 0, ""},
        CommandLineCase{"known_vm_chosen", {"-client"}, "", 0, "", "", "client"},
        CommandLineCase{
            "vm_names_compared_exactly", {"-Client", "-hotspot"}, "[-Client][-hotspot]", 0, ""},
        CommandLineCase{"update_and_multi", {"-update", "-multi"}, "", 0, "update newInstance "},
        CommandLineCase{
            "main_class_consumes_next", {"-mainclass", "-not.an.Option", "x"}, "[x]", 1, ""},
        CommandLineCase{"debug_without_vm",
                        {"-debug"},
                        "",
                        0,
                        "newInstance ",
                        "[-XXdebug]",
                        "fvm",
                        "",
                        remoteJar},
        CommandLineCase{"debug_with_fvm",
                        {"-debug"},
                        "",
                        0,
                        "newInstance ",
                        "[-XXdebug]",
                        "fvm",
                        "",
                        remoteJar,
                        "fvm"},
        CommandLineCase{"debug_with_other_vm",
                        {"-debug"},
                        "",
                        0,
                        "newInstance ",
                        jdwpOptions,
                        "client",
                        portNotice,
                        remoteJar,
                        "client"},
        CommandLineCase{"vm_before_debug",
                        {"-client", "-debug"},
                        "",
                        0,
                        "newInstance ",
                        jdwpOptions,
                        "client",
                        portNotice,
                        remoteJar},
        CommandLineCase{"vm_after_debug",
                        {"-debug", "-client"},
                        "",
                        0,
                        "newInstance ",
                        "[-XXdebug]",
                        "client",
                        "",
                        remoteJar},
        CommandLineCase{"ui_debug_is_passed_on",
                        {"-uidebug"},
                        "[-uidebug]",
                        0,
                        "newInstance ",
                        "[-XXdebug]",
                        "fvm",
                        "",
                        remoteJar},
        CommandLineCase{"make_and_rebuild_passed_on",
                        {"-make", "-rebuild"},
                        "[-make][-rebuild]",
                        0,
                        "newInstance "},
        CommandLineCase{"unknown_options_passed_on",
                        {"-migrate", "-console", "-redirect", "exists.txt"},
                        "[-migrate][-console][-redirect][{start}\\exists.txt]",
                        1,
                        ""},
        CommandLineCase{"help_handled_by_the_application",
                        {"-?", "/help", "-help", "/?", "-verbose", "a"},
                        "[-help][-help][-help][-help][-verbose][a]",
                        1,
                        "",
                        "",
                        "<none>",
                        "",
                        "<none>",
                        "",
                        true},
        CommandLineCase{"help_flag_from_the_command_line",
                        {"-J-Dapplication.handle.help=true", "-help"},
                        "[-help]",
                        0,
                        ""}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

// The option has two effects: it is passed to the VM and its value becomes the user home. With
// nothing after the equals sign it is still passed, but no home is set.
TEST(CommandLine, UserDirectoryOptionSetsTheUserHome) {
    CommandLineCase c{"", {"-J-Dide.user.dir=C:\\home", "-J-Dother=1"}, "", 0, ""};
    CommandLineRun run;
    interpret(run, c);
    EXPECT_EQ(bracketed(run.config.vmOptions), "[-Dide.user.dir=C:\\home][-Dother=1]");
    EXPECT_EQ(textOrNone(run.config.userHome), "C:\\home");

    // A second run, since the first configuration already has a home and would hide the result.
    CommandLineRun empty;
    interpret(empty, CommandLineCase{"", {"-J-Dide.user.dir="}, "", 0, ""});
    EXPECT_EQ(bracketed(empty.config.vmOptions), "[-Dide.user.dir=]");
    EXPECT_EQ(textOrNone(empty.config.userHome), "<none>");
}

TEST(CommandLine, UnknownDirectiveWarnsAndGoesOn) {
    CommandLineRun run;
    interpret(run, CommandLineCase{"", {"--NoSuch=1", "--=x", "a"}, "", 0, ""});
    // The name reported is the text between the dashes and the equals sign, so "--=x" gives a
    // warning that ends after the colon and a space.
    EXPECT_EQ(run.err, "WARNING: Unknown directive: NoSuch\nWARNING: Unknown directive: \n");
    EXPECT_EQ(bracketed(run.config.appArgs), "[a]");
}

// The slash form is the one JNI takes to find a class.
TEST(CommandLine, MainClassInSlashForm) {
    CommandLineRun run;
    interpret(run, CommandLineCase{"", {"-mainclass", "com.example.Main"}, "", 0, ""});
    EXPECT_EQ(textOrNone(run.config.mainClass), "com/example/Main");
}

// Besides ignoring the case of the name, the directive turns slashes into backslashes and drops
// the one at the end.
TEST(CommandLine, JavaHomeArgumentAppliedAgain) {
    CommandLineRun run;
    interpret(run, CommandLineCase{"", {"--SETJAVAHOME=C:/jdk/"}, "", 0, ""});
    EXPECT_EQ(textOrNone(run.config.javaHome), "C:\\jdk");
}

TEST(CommandLine, ThousandsOfArguments) {
    CommandLineCase c{"", {}, "", 0, ""};
    // Odd numbers become VM options and even ones file names, 2500 of each. The last even number
    // is 4998, so file4998 must be at index 2499, which shows that nothing was lost or moved as
    // the lists grew.
    for (int i = 0; i < 5000; ++i)
        c.args.push_back(i % 2 ? "-J-Dn=" + std::to_string(i) : "file" + std::to_string(i));
    CommandLineRun run;
    interpret(run, c);
    EXPECT_EQ(run.config.appArgs.count, 2500);
    EXPECT_EQ(run.config.fileArgCount, 2500);
    EXPECT_EQ(run.config.vmOptions.count, 2500);
    EXPECT_STREQ(run.config.appArgs.data[2499], "file4998");
}

// The help ends the process with exit code 0 before later arguments count;
// a missing class name ends it with MessageId 12.
TEST(CommandLineDeathTest, EndsTheProcess) {
    // -mainclass without a name would end the process with 12, so exit code 0 proves that the help
    // acted before it was read.
    CommandLineCase help{"", {"-help", "-mainclass"}, "", 0, ""};
    EXPECT_EXIT(
        {
            CommandLineRun run;
            interpret(run, help);
        },
        testing::ExitedWithCode(0), "");
    // The flag comes too late here. In the table's last row it stands before -help, which is then
    // passed on.
    CommandLineCase helpAfterFlag{"", {"-help", "-J-Dapplication.handle.help=true"}, "", 0, ""};
    EXPECT_EXIT(
        {
            CommandLineRun run;
            interpret(run, helpAfterFlag);
        },
        testing::ExitedWithCode(0), "");
    CommandLineCase missingClass{"", {"a", "-mainclass"}, "", 0, ""};
    // The block runs in a child process, so noMessageBox changes nothing for the other tests.
    // Without it a message box would hold up the child.
    EXPECT_EXIT(
        {
            noMessageBox = true;
            CommandLineRun run;
            interpret(run, missingClass);
        },
        testing::ExitedWithCode(12), "");
}

struct ResolveCase {
    const char* name;
    const char* argument;
    // May be null, in which case the name is returned as it is.
    const char* base;
    const char* expected;
};

class ResolveAgainst : public testing::TestWithParam<ResolveCase> {};

// The caller owns the result and releases it with free, also when the name comes back unchanged.
TEST_P(ResolveAgainst, JoinsOnlyRelativeNames) {
    char* resolved = resolveAgainst(GetParam().argument, GetParam().base);
    EXPECT_STREQ(resolved, GetParam().expected);
    free(resolved);
}

// Joining goes by the form of the name: a leading dash, slash or backslash, or a drive letter with
// its colon, prevents it. "C:a" therefore stays, although it is relative on its drive. The
// one-letter name "a" is too short for a drive and must still be joined, to D:\w\a.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveAgainst,
    testing::Values(ResolveCase{"relative", "a\\b.txt", R"(D:\w)", R"(D:\w\a\b.txt)"},
                    ResolveCase{"option", "-x", R"(D:\w)", "-x"},
                    ResolveCase{"no_base", "a.txt", nullptr, "a.txt"},
                    ResolveCase{"slash", "/a", R"(D:\w)", "/a"},
                    ResolveCase{"backslash", R"(\a)", R"(D:\w)", R"(\a)"},
                    ResolveCase{"drive", "C:a", R"(D:\w)", "C:a"},
                    ResolveCase{"single_character", "a", R"(D:\w)", R"(D:\w\a)"}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return info.param.name; });

} // namespace
