// Hostile command lines given to the real tavi, taviw and kaln: each run
// ends, without a crash, in an outcome the launchers define.
#include "hostile_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Marks a program that a case leaves out; argumentRuns drops such pairs. It must differ from
// anyDefinedEnd and from every exit code a case expects, or those runs would vanish without a
// failure.
const int notRun = -2;

// The exit code each program must end with (anyDefinedEnd: any defined
// outcome), or notRun.
struct Ends {
    // The order matters to the brace lists in the table: Ends{0, 15, 0} expects 15 from taviw and
    // 0 from the other two.
    int tavi, taviw, kaln;
    // Whatever is neither tavi nor taviw falls through to kaln, so a fourth program would silently
    // get kaln's expectation until a member is added for it.
    int of(Program program) const {
        return program == Program::tavi ? tavi : program == Program::taviw ? taviw : kaln;
    }
};

// For arguments that all three programs must answer with the same end; such a case yields three
// runs.
Ends all(int end) {
    return Ends{end, end, end};
}
// Leaves kaln out, for options where only the two IDE launchers have an expected end; such a case
// yields two runs.
Ends ides(int end) {
    return Ends{end, end, notRun};
}

// One row of the table. It is filled by position, so a new member belongs at the end with a
// default, as the last two have; the rows giving four values then still compile with their meaning
// unchanged.
struct ArgumentCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> args; // {jdk}, {bin}, {start}, {conf}, {long}, {sdk} filled in
    Ends ends;
    // May be just a piece of a message: the entry for vm_name_absent stops after "at ", before the
    // place the launcher names.
    std::string errHas;
    // In conf_takes_nomsgbox, for example, -nomsgbox is the operand of -conf and so no longer acts
    // as an option.
    bool boxed = false;    // without -nomsgbox: the arguments take it, or there is none
    // For quoting that a list of arguments cannot express, such as a quote that is never closed.
    std::string rawTail{}; // appended to the command line as it stands
};

// One test: a case together with the program it is given to.
struct ArgumentRun {
    // A copy and not a reference, because the table that argumentCases returns is gone once
    // argumentRuns has finished.
    ArgumentCase c;
    Program program;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ArgumentRun. Without it a failure would show the parameter as raw bytes.
void PrintTo(const ArgumentRun& run, std::ostream* os) {
    *os << run.c.name << " " << programName(run.program);
}

// Makes arguments that all differ: numbered("f", ".java", 3) gives f0.java, f1.java and f2.java.
// Use times() to repeat the same ones.
std::vector<std::string> numbered(const std::string& before, const std::string& after, int count) {
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i)
        args.push_back(before + std::to_string(i) + after);
    return args;
}

// Repeats the whole list and keeps its order, so an option stays next to its operand: {"-conf",
// "{conf}"} taken 100 times gives 200 arguments in pairs.
std::vector<std::string> times(const std::vector<std::string>& args, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), args.begin(), args.end());
    return out;
}

// Takes the case by value and returns it changed, so a row can be wrapped where it stands in the
// table.
ArgumentCase boxedCase(ArgumentCase c) {
    c.boxed = true;
    return c;
}

// Builds a case whose only input is the tail. The argument list stays empty, so that no quoting of
// arguments alters the quotes and backslashes under test.
ArgumentCase rawCase(const char* name, const std::string& tail, Ends ends) {
    ArgumentCase c{name, {}, ends, ""};
    c.rawTail = tail;
    return c;
}

// Builds the table afresh on each call. In a new row, mind that a hex escape in a C++ literal
// swallows every hex digit after it: "\xE9t" is two characters, but a letter from a to f in place
// of the t would join the escape. Such a literal has to be split in two.
std::vector<ArgumentCase> argumentCases() {
    // Far more digits than any integer type holds, for the -pid: operand.
    const std::string manyDigits(5000, '9');
    // An option that takes an operand takes the next argument whatever it looks like. So
    // -mainclass twice ends with 0, the second being the operand of the first, while three times
    // ends with 12, as the third has none. The same split shows in -conf, 11 without an operand
    // and 7 for one that cannot serve as a configuration, and in taviw's -redirect, 15 without an
    // operand and 16 for a target it cannot open.
    return {
        // Quotes, backslashes, blanks.
        {"quotes", {"a\"b", "\"", "\"\"", "\\\"", "\"quoted\"", "\" \""}, all(0), ""},
        rawCase("unterminated_quote", "\"unterminated", all(0)),
        rawCase("backslashes_before_a_quote", "\\\\\\\" a\\\\\\\\\"b c\" \\\\\"", all(0)),
        rawCase("three_quotes", "\"\"\" \"\"\"\"\"\"", all(0)),
        rawCase("quote_after_an_option", "-mainclass\"\" x\"", all(0)),
        {"backslashes",
         {"\\", "\\\\", "a\\\\\\\\", "\\\\?\\C:\\x", "C:\\", "\\\\.\\NUL",
          "..\\..\\..\\..\\..\\.."},
         all(0),
         ""},
        {"blanks_and_tabs", {" ", "  a b  ", "\t", "a\tb", ""}, all(0), ""},
        // Percent signs, bytes above 127, control characters.
        {"percent_signs", {"%PATH%", "%s%s%s%s%n%n", "%", "%%", "%1", "%*"}, all(0), ""},
        {"percent_signs_verbose", {"-verbose", "%s%s%n%n", "-J-D%s=%n"}, all(0), ""},
        {"bytes_above_127",
         {"\xE9t\xE9.java", "\xFF", "\x80\x81\x8D\x8F\x90\x9D", "\xA0"},
         all(0),
         ""},
        {"bytes_above_127_verbose", {"-verbose", "\xE9t\xE9.java", "-J-D\xE9=\xFF"}, all(0), ""},
        {"control_characters", {"\x01", "\x1A", "\x1B[2J", "a\nb", "\r", "\x7F"}, all(0), ""},
        // -J.
        {"j_alone", {"-J"}, all(0), ""},
        {"j_oddities",
         {"-J-", "-J-D", "-J-D=", "-J-Dide.user.dir", "-J -Dblank", "-J\"", "-J%s%n", "-JJ",
          "-j-Dlower"},
         all(0),
         ""},
        {"j_user_directory_empty", {"-J-Dide.user.dir="}, all(0), ""},
        {"j_user_directory_root", {"-J-Dide.user.dir=C:\\"}, all(0), ""},
        {"j_user_directory_long", {"-J-Dide.user.dir={long}"}, all(0), ""},
        {"j_launcher_flags_twice",
         {"-J-Dno.shell.integration=true", "-J-Dapplication.handle.help=true",
          "-J-Dapplication.handle.help=true"},
         all(0),
         ""},
        {"j_handled_help",
         {"-J-Dapplication.handle.help=true", "-help", "-verbose", "/?"},
         all(0),
         ""},
        {"j_thirty_thousand_characters", {"-J-D" + std::string(30000, 'j')}, all(0), ""},
        // --<directive>=.
        {"dashes_alone", {"--"}, all(0), ""},
        {"dashes_and_equals",
         {"--=", "--=x", "---", "---=", "--=="},
         all(0),
         "WARNING: Unknown directive: \n"},
        {"directive_without_equals", {"--AddVMOption", "--SetJavaVM"}, all(0), ""},
        {"directive_empty_values",
         {"--AddVMOption=", "--AddVMOption==", "--SetMainClass=", "--RegisterEnvVar=",
          "--SetUserHomeVariable=", "--SetUpdateClassPath=", "--AddNativeCodePath=",
          "--AddJavaLibFile=", "--AddJavaLibPath=", "--SetBuiltRoot="},
         all(0),
         ""},
        {"directive_odd_values",
         {"--addvmoption=-Dlower=1", "--SetBuiltRoot=C:\\", "--AddJavaLibPath=*",
          "--SetUpdateClassPath=::", "--AddNativeCodePath=;;", "--AddJavaLibFile={long}\\x.jar"},
         all(0),
         ""},
        {"vm_name_empty", {"--SetJavaVM="}, all(0), ""},
        {"vm_name_absent",
         {"--SetJavaVM=nosuch"},
         all(0),
         "WARNING: Cannot find default VM \"nosuch\" at "},
        {"vm_name_format", {"--SetJavaVM=%s%n"}, all(0), ""},
        {"unknown_directive", {"--Frob=1"}, all(0), "WARNING: Unknown directive: Frob\n"},
        {"directive_name_of_five_thousand", {"--" + std::string(5000, 'x') + "=1"}, all(0), ""},
        {"java_home_overridden_then_given",
         {"--SetJavaHome=", "--setjavahome=C:\\nowhere", "--SETJAVAHOME=%s%n",
          "--setjavahome=" + std::string(5000, 'h'), "{sdk}"},
         all(0),
         ""},
        {"java_home_trailing_backslashes", {"--setjavahome={jdk}\\\\\\"}, all(0), ""},
        {"java_home_forward_slashes", {"--setjavahome={jdk}//"}, all(0), ""},
        // -mainclass.
        {"mainclass_at_the_end", {"-mainclass"}, all(12), ""},
        {"mainclass_after_files", {"a.java", "b.java", "-mainclass"}, all(12), ""},
        {"mainclass_empty", {"-mainclass", ""}, all(0), ""},
        {"mainclass_of_mainclass", {"-mainclass", "-mainclass"}, all(0), ""},
        {"mainclass_three_times", {"-mainclass", "-mainclass", "-mainclass"}, all(12), ""},
        {"mainclass_odd_names",
         {"-mainclass", "%s%n", "-mainclass", "...", "-mainclass", "a b"},
         all(0),
         ""},
        {"mainclass_of_thirty_thousand", {"-mainclass", std::string(30000, 'm')}, all(0), ""},
        {"mainclass_then_help", {"-mainclass", "-help"}, all(0), ""},
        // "--", "-" and the help.
        {"dash_alone", {"-"}, all(0), ""},
        {"dashes_mixed", {"--", "-", "--", "-", "-", "--"}, all(0), ""},
        {"help", {"-?"}, all(0), ""},
        {"help_before_mainclass", {"/?", "-mainclass"}, all(0), ""},
        {"help_in_capitals", {"-HELP", "/HELP"}, all(0), ""},
        boxedCase({"help_in_a_box", {"-help"}, Ends{notRun, 0, notRun}, ""}),
        // Thousands of arguments.
        {"four_thousand_file_names", numbered("f", ".java", 4000), all(0), ""},
        {"ten_thousand_empty_arguments", times({""}, 10000), all(0), ""},
        {"eight_thousand_dashes", times({"-"}, 8000), all(0), ""},
        {"two_thousand_five_hundred_vm_options", numbered("-J-Dj", "", 2500), all(0), ""},
        {"five_thousand_empty_directives", times({"--="}, 5000), all(0), ""},
        {"a_hundred_confs", times({"-conf", "{conf}"}, 100), all(0), ""},
        {"thirty_thousand_character_argument", {std::string(30000, 'x')}, all(0), ""},
        // Paths past 260 characters.
        {"relative_name_past_260", {std::string(300, 'r') + ".java"}, all(0), ""},
        {"existing_file_past_260", {"-verbose", "{long}\\f.java"}, all(0), ""},
        {"conf_past_260", {"-conf", "{long}\\x.conf"}, all(7), ""},
        {"conf_of_five_thousand", {"-conf", std::string(5000, 'c')}, all(7), ""},
        {"library_path_past_260",
         {"-J-Djava.library.path={long}", "--AddNativeCodePath={long}"},
         all(0),
         ""},
        // -conf with odd operands.
        {"conf_at_the_end", {"-conf"}, all(11), ""},
        {"configure_at_the_end", {"a.java", "-configure"}, all(11), ""},
        {"conf_twice_the_last_without_operand", {"-conf", "{conf}", "-conf"}, all(11), ""},
        {"conf_empty", {"-conf", ""}, all(7), ""},
        {"conf_dot", {"-conf", "."}, all(7), ""},
        {"conf_dot_dot", {"-conf", ".."}, all(7), ""},
        // Devices are no configuration: a serial port would be read for ever.
        {"conf_nul_device", {"-conf", "NUL"}, all(7), ""},
        {"conf_console_device", {"-conf", "CON"}, all(anyDefinedEnd), ""},
        {"conf_other_devices",
         {"-conf", "COM2", "-conf", "LPT1", "-conf", "PRN"},
         all(anyDefinedEnd),
         ""},
        {"conf_serial_port", {"-conf", "COM1"}, all(7), ""},
        {"conf_serial_port_alias", {"-conf", "AUX"}, all(7), ""},
        {"conf_pipe", {"-conf", "\\\\.\\pipe\\nosuch"}, all(7), ""},
        {"conf_drive_alone", {"-conf", "C:"}, all(7), ""},
        {"conf_root", {"-conf", "\\"}, all(7), ""},
        {"conf_slashes", {"-conf", "//"}, all(7), ""},
        {"conf_wildcards", {"-conf", "*"}, all(7), ""},
        {"conf_question_mark", {"-conf", "?"}, all(7), ""},
        {"conf_forbidden_characters", {"-conf", "<>|\""}, all(7), ""},
        {"conf_of_conf", {"-conf", "-conf"}, all(7), ""},
        boxedCase({"conf_takes_nomsgbox", {"-conf", "-nomsgbox"}, all(7), ""}),
        {"conf_trailing_dot", {"-conf", "{conf}."}, all(anyDefinedEnd), ""},
        {"conf_trailing_blank", {"-conf", "{conf} "}, all(anyDefinedEnd), ""},
        {"conf_extended_path", {"-conf", "\\\\?\\{conf}"}, all(anyDefinedEnd), ""},
        {"conf_stream", {"-conf", "{conf}::$DATA"}, all(anyDefinedEnd), ""},
        {"conf_percent", {"-conf", "%TEMP%\\x.conf"}, all(7), ""},
        {"conf_above_127", {"-conf", "\xE9\xFF.conf"}, all(7), ""},
        // -pid: with odd operands; none names a running process.
        {"pid_empty", {"-pid:"}, all(0), ""},
        {"pid_letters", {"-pid:abc"}, all(0), ""},
        {"pid_zero", {"-pid:0"}, all(0), ""},
        {"pid_minus_one", {"-pid:-1"}, all(0), ""},
        {"pid_minus_two", {"-pid:-2"}, all(0), ""},
        {"pid_largest", {"-pid:2147483647"}, all(0), ""},
        {"pid_past_the_largest", {"-pid:99999999999999999999"}, all(0), ""},
        {"pid_past_the_smallest", {"-pid:-99999999999999999999"}, all(0), ""},
        {"pid_hexadecimal", {"-pid:0x7fffffff"}, all(0), ""},
        {"pid_blank_first", {"-pid: 99999999"}, all(0), ""},
        {"pid_exponent", {"-pid:1e9"}, all(0), ""},
        {"pid_five_thousand_digits", {"-pid:" + manyDigits}, all(0), ""},
        {"pid_twice", {"-pid:abc", "-pid:-1"}, all(0), ""},
        {"pid_spelled_otherwise", {"-PID:5", "-pid", "-pid=5"}, all(0), ""},
        // -startingcwd: with odd operands.
        {"startingcwd_empty", {"-startingcwd:"}, all(0), ""},
        {"startingcwd_relative", {"-startingcwd:nosuchdir", "a.java"}, all(0), ""},
        {"startingcwd_drive_alone", {"-startingcwd:C:", "a.java"}, all(0), ""},
        {"startingcwd_root", {"-startingcwd:\\", "a.java", "-conf", "x.conf"}, ides(7), ""},
        {"startingcwd_extended", {"-startingcwd:\\\\?\\C:\\", "a.java"}, all(0), ""},
        {"startingcwd_long", {"-startingcwd:{long}", "f.java", "-verbose"}, all(0), ""},
        {"startingcwd_of_five_thousand",
         {"-startingcwd:" + std::string(5000, 's'), "a.java"},
         all(0),
         ""},
        {"startingcwd_absent", {"-startingcwd:C:\\nonexistent\\x", "-conf", "y.conf"}, ides(7), ""},
        {"startingcwd_wildcards", {"-startingcwd:*?", "a.java"}, all(0), ""},
        {"startingcwd_takes_nothing", {"-startingcwd:-nomsgbox"}, all(0), ""},
        {"startingcwd_percent", {"-startingcwd:%TEMP%", "%s.java"}, all(0), ""},
        {"startingcwd_above_127", {"-startingcwd:\xE9\xFF", "a.java"}, all(0), ""},
        // The windowed launcher's -redirect; the others take it as an argument.
        {"redirect_at_the_end", {"-redirect"}, Ends{0, 15, 0}, ""},
        {"redirect_empty", {"-redirect", ""}, Ends{0, 16, 0}, ""},
        {"redirect_nul_device", {"-redirect", "NUL"}, all(0), ""},
        {"redirect_absent_directory", {"-redirect", "C:\\nonexistent\\dir\\x"}, Ends{0, 16, 0}, ""},
        {"redirect_wildcards", {"-redirect", "*"}, Ends{0, 16, 0}, ""},
        {"redirect_past_260", {"-redirect", "{long}\\out.txt"}, Ends{0, anyDefinedEnd, 0}, ""},
        boxedCase({"redirect_takes_nomsgbox", {"-redirect", "-nomsgbox"}, ides(0), ""}),
        {"redirect_onto_its_configuration", {"-redirect", "tavi.conf"}, ides(0), ""},
        {"redirect_to_the_console", {"-redirect", "CON"}, ides(anyDefinedEnd), ""},
        {"redirect_to_a_serial_port", {"-redirect", "COM1"}, ides(anyDefinedEnd), ""},
        // Options of the launch.
        {"update_mode",
         {"-update"},
         ides(5),
         "ERROR: No update main class: SetUpdateMainClass is not set\n"},
        {"debug_options", {"-debug", "-uidebug"}, all(0), ""},
        {"instance_options", {"-multi", "-migrate", "-make", "-rebuild"}, all(0), ""},
        {"vm_choices", {"-client", "-server", "-fvm", "-CLIENT"}, all(0), ""},
        {"nomsgbox_twice", {"-nomsgbox", "-nomsgbox"}, all(0), ""},
    };
}

// Crosses the table with the programs. A case made with all() gives three runs, one with ides()
// two, and help_in_a_box one, since only taviw has an expected end there.
std::vector<ArgumentRun> argumentRuns() {
    std::vector<ArgumentRun> runs;
    // The loop keeps the returned table alive until it ends; each run copies its case out of it.
    for (const ArgumentCase& c : argumentCases())
        for (Program program : allPrograms())
            if (c.ends.of(program) != notRun)
                runs.push_back(ArgumentRun{c, program});
    return runs;
}

// Carries the parameter and nothing else. The setup depends on the program, so the test body makes
// it.
class HostileArguments : public testing::TestWithParam<ArgumentRun> {};

// The directories and the file must be in place before the launch, because the arguments with
// {long} in them refer to them.
TEST_P(HostileArguments, EndInADefinedOutcome) {
    const ArgumentCase& c = GetParam().c;
    Program program = GetParam().program;
    // Made anew for each run, so a case that writes files, such as those with -redirect, does not
    // disturb the next.
    HostileSetup setup = makeHostileSetup(program);
    std::string deep = longDirectoryOf(setup);
    // Without the long directory the {long} cases would only exercise a missing path and could
    // pass for the wrong reason, so the test stops here.
    ASSERT_TRUE(makeDirectories(deep));
    // The file that existing_file_past_260 and startingcwd_long name.
    writeFile(deep + "\\f.java", "class F {}");
    ProgramRun run = hostileRun(setup, program, c.args, c.boxed, c.rawTail);
    // Gets the same boxed flag as hostileRun above. The two must agree, since one prepares the
    // command line and the other has to know whether a message box may appear.
    Outcome outcome = runHostile(setup, program, run, c.boxed);
    // The expected end is never notRun here, as argumentRuns has filtered those pairs out. For
    // anyDefinedEnd the exact code is left open.
    expectDefinedOutcome(outcome, c.ends.of(program), c.errHas);
}

// argumentRuns is evaluated when the tests are registered, before any of them runs, and ValuesIn
// keeps its own copy of the list.
INSTANTIATE_TEST_SUITE_P(Corpus, HostileArguments, testing::ValuesIn(argumentRuns()),
                         [](const testing::TestParamInfo<ArgumentRun>& info) {
                             // GoogleTest demands unique names made of letters, digits and
                             // underscores. The program's name keeps the runs of one case apart,
                             // and it makes a single one easy to pick with a filter.
                             return std::string(info.param.c.name) + "_" +
                                    programName(info.param.program);
                         });

} // namespace
