// The configuration file: its line reader, its line rules and the order of
// the options that reading it produces.
#include "directives.h"
#include "installation.h"
#include "launch_config.h"
#include "output_capture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<int, std::string>>;

// One file content and what forEachLine must hand over for it. The pairs hold the line number
// first and the text second, in the order of the calls.
struct LineReaderCase {
    // Becomes the last part of the test's name, so it has to be unique in its table and made of
    // letters, digits and underscores.
    const char* name;
    // A std::string because a case can hold a NUL: "ab\0cd\nef\n" is built with its length, 9,
    // since a plain literal would end at the NUL.
    std::string bytes;
    Lines expected;
};

class ForEachLine : public testing::TestWithParam<LineReaderCase> {};

// Collects the calls in a list and compares it whole, so that a missing line, an extra one, a
// wrong number or a changed order all fail.
TEST_P(ForEachLine, HandsOverEveryNonEmptyLineWithItsNumber) {
    std::string path = freshTestDirectory() + "\\file.conf";
    ASSERT_TRUE(writeFile(path, GetParam().bytes));
    Lines seen;
    EXPECT_TRUE(forEachLine(
        path.c_str(), [&](const char* line, int number) { seen.emplace_back(number, line); }));
    EXPECT_EQ(seen, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForEachLine,
    testing::Values(
        LineReaderCase{"line_feeds", "a\nb\n", {{1, "a"}, {2, "b"}}},
        LineReaderCase{"cr_lf_reads_as_lf", "a\r\nb\r\n", {{1, "a"}, {2, "b"}}},
        LineReaderCase{"last_line_without_line_feed", "a\nb", {{1, "a"}, {2, "b"}}},
        LineReaderCase{"empty_lines_are_counted", "\n\r\n\na\n", {{4, "a"}}},
        LineReaderCase{"ctrl_z_ends_the_file",
                       "a\n\x1a"
                       "b\nc\n",
                       {{1, "a"}}},
        LineReaderCase{"ctrl_z_inside_a_line",
                       "ab\x1a"
                       "cd\n",
                       {{1, "ab"}}},
        LineReaderCase{"cr_only_line_ends", "a\rb\r", {{1, "a\rb\r"}}},
        LineReaderCase{"cr_before_cr_lf", "a\r\r\nb", {{1, "a\r"}, {2, "b"}}},
        LineReaderCase{
            "nul_ends_the_visible_line", std::string("ab\0cd\nef\n", 9), {{1, "ab"}, {2, "ef"}}},
        LineReaderCase{"bytes_above_127", "\xe4\xf6\xfc\xff\n", {{1, "\xe4\xf6\xfc\xff"}}},
        LineReaderCase{"empty_file", "", {}},
        LineReaderCase{"line_longer_than_the_first_buffer",
                       std::string(5000, 'x') + "\ny",
                       {{1, std::string(5000, 'x')}, {2, "y"}}}),
    [](const testing::TestParamInfo<LineReaderCase>& info) { return info.param.name; });

// A line far past the first buffer: the buffer doubles a dozen times. The
// file is made in one piece and written once, so that the test costs little
// memory and time whatever else the machine does.
TEST(ForEachLine, ReadsALineOfFourMegabytes) {
    std::string path = freshTestDirectory() + "\\big.conf";
    // Far more than any ordinary line, so the buffer has to grow while one line is being read; the
    // short line after it shows that the reader goes on correctly from there.
    const size_t valueLength = 4 * 1024 * 1024;
    std::string content = "AddVMOption ";
    content.append(valueLength, 'v');
    content += "\r\nSetJavaVM client\r\n";
    ASSERT_TRUE(writeFile(path, content));
    std::vector<size_t> lengths;
    // Keeps the lengths and not the texts, which saves a second copy of the long line and keeps
    // megabytes out of a failure message.
    EXPECT_TRUE(forEachLine(
        path.c_str(), [&](const char* text, LineNumber) { lengths.push_back(strlen(text)); }));
    // "AddVMOption " is 12 characters, so the first line has 4194304 + 12; "SetJavaVM client" has
    // 16. A CR left on either line would make it one longer.
    EXPECT_EQ(lengths, (std::vector<size_t>{valueLength + 12, 16}));
}

// The callbacks do nothing, as the result alone is checked. A false result is what tells such a
// path from an empty file, which gives true and no lines.
TEST(ForEachLine, FailsForWhatCannotBeOpened) {
    std::string dir = freshTestDirectory();
    EXPECT_FALSE(forEachLine((dir + "\\missing.conf").c_str(), [](const char*, LineNumber) {}));
    // The directory itself exists, so this is a different failure from the missing file above.
    EXPECT_FALSE(forEachLine(dir.c_str(), [](const char*, LineNumber) {}));
}

// One line of the file: what it reports on standard error and the VM name it
// leaves (SetJavaVM shows whether and how a directive was applied).
struct LineRuleCase {
    const char* name;
    const char* line;
    // Appears in the report of a line without a value, so the cases that expect that report use
    // different numbers, 3 and 7.
    int lineNumber;
    const char* vmName; // "<none>" when no directive applied
    // The whole output, line feed included; an empty text means that the line must be accepted or
    // skipped in silence.
    const char* stderrText;
};

class ConfigLine : public testing::TestWithParam<LineRuleCase> {};

// Starts from a new LaunchConfig for each case, so a VM name found afterwards can only come from
// the line under test.
TEST_P(ConfigLine, IsAppliedOrReported) {
    const LineRuleCase& c = GetParam();
    LaunchConfig config;
    std::string file = freshTestDirectory() + "\\stderr.txt";
    // The parsing has to run inside the capture, as its report goes to standard error and not into
    // a return value.
    std::string reported =
        captureStandardError(file, [&] { parseConfigLine(config, c.line, c.lineNumber); });
    EXPECT_EQ(reported, c.stderrText);
    EXPECT_EQ(config.vmName ? std::string(config.vmName) : "<none>", c.vmName);
}

// A '#' starts a comment only as the first character that is not blank; later it belongs to the
// value. The keyword must match whole, so SetJavaVMs is unknown although it begins with a known
// one. The two reports differ: a missing value shows the line as it was read, blanks and tab
// included, and an unknown directive shows its keyword without the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigLine,
    testing::Values(
        LineRuleCase{"mixed_case_keyword", "SetJavaVM client", 1, "client", ""},
        LineRuleCase{"lower_case_tab_and_blanks", "setjavavm\t   client", 1, "client", ""},
        LineRuleCase{"upper_case_keyword", "SETJAVAVM client", 1, "client", ""},
        LineRuleCase{"blanks_around_the_line", " \t SetJavaVM client \t\r", 1, "client", ""},
        LineRuleCase{"value_keeps_inner_blanks_and_hash", "SetJavaVM my vm # not a comment", 1,
                     "my vm # not a comment", ""},
        LineRuleCase{"comment", "# SetJavaVM client", 1, "<none>", ""},
        LineRuleCase{"indented_comment", "   #SetJavaVM client", 1, "<none>", ""},
        LineRuleCase{"blank_line", " \t \r", 1, "<none>", ""},
        LineRuleCase{"keyword_alone", "SetJavaVM", 3, "<none>",
                     "[line #3][SetJavaVM] is invalid!\n"},
        LineRuleCase{"keyword_alone_shown_untrimmed", "  SetJavaVM\t", 7, "<none>",
                     "[line #7][  SetJavaVM\t] is invalid!\n"},
        LineRuleCase{"unknown_keyword_named_alone", "SetJavaVMs client server", 2, "<none>",
                     "WARNING: Unknown directive: SetJavaVMs\n"},
        LineRuleCase{"value_full_of_equals_and_quotes", "SetJavaVM ==\"'=\"", 1, "==\"'=\"", ""}),
    [](const testing::TestParamInfo<LineRuleCase>& info) { return info.param.name; });

TEST(ReadConfiguration, ReportsBadLinesAndGoesOn) {
    Installation installation = makeInstallation();
    std::string path = installation.bin + "\\tavi.conf";
    ASSERT_TRUE(writeFile(path, "\n\nSetJavaVM\nSetJavaHome " + installation.jdk +
                                    "\nBogus line\nAddVMOption -Dlast=1\n"));
    LaunchConfig config;
    // The program's name alone, with a count of 1, so the command line adds no option to those of
    // the file.
    char* argv[] = {const_cast<char*>("tavi.exe")};
    bool read = false;
    // The capture returns the text, so the result of the reading comes out through the captured
    // variable.
    std::string reported = captureStandardError(installation.root + "\\stderr.txt", [&] {
        read = readConfiguration(config, path.c_str(), 1, argv, nullptr);
    });
    EXPECT_TRUE(read);
    // Each warning keeps its own text and names the file and the line.
    EXPECT_EQ(reported, "[line #3][SetJavaVM] is invalid! (in " + path +
                            ", line 3)\nWARNING: Unknown directive: Bogus (in " + path +
                            ", line 5)\n");
    // Guards the access to the first entry below. The count is a lower bound because further
    // options, such as the library path, follow those of the file.
    ASSERT_GE(config.vmOptions.count, 1);
    EXPECT_STREQ(config.vmOptions.data[0], "-Dlast=1");
}

// The path is recorded even though the reading fails, so the caller can still name the file. The
// Java home is still the relative default and the alias table has no slots, which shows that the
// call returned before it set these up.
TEST(ReadConfiguration, MissingFileReturnsFalseBeforeAnythingElse) {
    std::string dir = freshTestDirectory();
    LaunchConfig config;
    // An argument besides the program's name, so that the command line holds something the call
    // could have acted on.
    char* argv[] = {const_cast<char*>("tavi.exe"), const_cast<char*>("-help")};
    std::string path = dir + "\\missing.conf";
    EXPECT_FALSE(readConfiguration(config, path.c_str(), 2, argv, nullptr));
    EXPECT_STREQ(config.configPath, path.c_str());
    EXPECT_STREQ(config.javaHome, "..\\..\\jdk");
    EXPECT_EQ(config.vmAliases.slotCount, 0);
}

// The file's options, then the library path, the user directory and the
// command line's. With PATH unset the library path is empty.
struct OptionOrderCase {
    const char* name;
    const char* path; // nullptr: PATH unset
    std::vector<std::string> expected;
};

class OptionOrder : public testing::TestWithParam<OptionOrderCase> {};

// RegisterEnvVar adds its option at its own place among the file's lines, with the variable's name
// in lower case and the value in quotes. SetUserHomeVariable adds none there: it names the
// variable whose value becomes -Dide.user.dir later on. SetJavaHome adds no option at all.
TEST_P(OptionOrder, FollowsTheSourcesInTurn) {
    Installation installation = makeInstallation();
    std::string conf = installation.bin + "\\tavi.conf";
    ASSERT_TRUE(writeFile(conf, "AddVMOption -Dfirst=1\r\n"
                                "RegisterEnvVar TAVI_TEST_VAR\r\n"
                                "SetUserHomeVariable TAVI_TEST_HOME\r\n"
                                "SetJavaHome " +
                                    installation.jdk +
                                    "\r\n"
                                    "AddVMOption -Dsecond=2\r\n"));
    // Has to stand before the reading, which takes these values from the environment. A null value
    // unsets a variable: a FERRANT_HOME of the machine would add its bin directory to the library
    // path and break the expected list.
    EnvironmentGuard env({{"TAVI_TEST_VAR", "v"},
                          {"TAVI_TEST_HOME", "C:\\Users\\me\\.tavi"},
                          {"PATH", GetParam().path},
                          {"FERRANT_HOME", nullptr},
                          {"TAVI_USER_HOME", nullptr}});
    LaunchConfig config;
    // The two ways to give a VM option on the command line: -J with the option directly behind it,
    // and the directive's name after two dashes with '=' before its value. Both end up as plain
    // options, in the order of the arguments.
    char* argv[] = {const_cast<char*>("tavi.exe"), const_cast<char*>("-J-Dcommand=1"),
                    const_cast<char*>("--AddVMOption=-Dcommand=2")};
    ASSERT_TRUE(readConfiguration(config, conf.c_str(), 3, argv, nullptr));
    EXPECT_EQ(entriesOf(config.vmOptions), GetParam().expected);
}

// The lists differ in the fourth entry alone. The library-path option is made even when it has no
// value, so the entries after it keep their places.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionOrder,
    testing::Values(OptionOrderCase{"path_set",
                                    "C:\\windows;C:\\bin",
                                    {"-Dfirst=1", "-Denv.tavi_test_var=\"v\"", "-Dsecond=2",
                                     "-Djava.library.path=C:\\windows;C:\\bin",
                                     "-Dide.user.dir=C:\\Users\\me\\.tavi", "-Dcommand=1",
                                     "-Dcommand=2"}},
                    OptionOrderCase{"path_unset",
                                    nullptr,
                                    {"-Dfirst=1", "-Denv.tavi_test_var=\"v\"", "-Dsecond=2",
                                     "-Djava.library.path=", "-Dide.user.dir=C:\\Users\\me\\.tavi",
                                     "-Dcommand=1", "-Dcommand=2"}}),
    [](const testing::TestParamInfo<OptionOrderCase>& info) { return info.param.name; });

TEST(ReadConfiguration, EmptyFileGivesTheDefaults) {
    Installation installation = makeInstallation();
    std::string conf = installation.bin + "\\tavi.conf";
    ASSERT_TRUE(writeFile(conf, ""));
    EnvironmentGuard env({{"PATH", "C:\\p"}, {"FERRANT_HOME", nullptr}});
    LaunchConfig config;
    // The empty file cannot name a Java home, so the command line does. The string is a named
    // variable because argv holds a pointer into it, which must stay valid during the call.
    std::string javaHomeArg = "--SetJavaHome=" + installation.jdk;
    char* argv[] = {const_cast<char*>("tavi.exe"), &javaHomeArg[0]};
    ASSERT_TRUE(readConfiguration(config, conf.c_str(), 2, argv, nullptr));
    EXPECT_EQ(entriesOf(config.vmOptions),
              (std::vector<std::string>{"-Djava.library.path=C:\\p", "-Dide.user.dir="}));
    // The record keeps the bare path, without the "-Djava.library.path=" that stands before it in
    // the option.
    EXPECT_STREQ(config.libraryPath.text, "C:\\p");
}

// The IDE's native directory and native paths given on the command line
// reach the library-path option at its place.
TEST(ReadConfiguration, LateNativePathsReachTheLibraryPathOption) {
    Installation installation = makeInstallation();
    std::string conf = installation.bin + "\\tavi.conf";
    ASSERT_TRUE(writeFile(conf, "SetJavaHome " + installation.jdk + "\nAddNativeCodePath n1\n"));
    // Two backslashes end the value, and both must go before "\bin" is added: the expected entry
    // is C:\ferrant\bin.
    EnvironmentGuard env({{"PATH", "C:\\p"}, {"FERRANT_HOME", "C:\\ferrant\\\\"}});
    LaunchConfig config;
    char* argv[] = {const_cast<char*>("tavi.exe"), const_cast<char*>("--AddNativeCodePath=n2"),
                    const_cast<char*>("-J-Dlast=1")};
    ASSERT_TRUE(readConfiguration(config, conf.c_str(), 3, argv, nullptr));
    // The parts come in the order PATH, the file's n1, the IDE's bin directory, the command line's
    // n2. n2 is known only once the command line has been read, yet the option holding it stands
    // before -Dlast=1, so its place and its final text are settled at different times.
    EXPECT_EQ(entriesOf(config.vmOptions),
              (std::vector<std::string>{"-Djava.library.path=C:\\p;n1;C:\\ferrant\\bin;n2",
                                        "-Dide.user.dir=", "-Dlast=1"}));
}

// Line numbers only feed the report; they go on past what 32 bits hold.
TEST(ParseConfigLine, ReportsLineNumbersPastTwoToTheThirtyOne) {
    LaunchConfig config;
    std::string err = captureStandardError(freshTestDirectory() + "\\err.txt", [&] {
        // Cut to 32 bits, 5000000000 would show as 705032704. The word is no directive, but
        // without a value it is reported as an invalid line and not as an unknown directive.
        parseConfigLine(config, "keyword", 5000000000ull);
    });
    EXPECT_EQ(err, "[line #5000000000][keyword] is invalid!\n");
}

// The look ahead of the IDE launchers, which start their DDE thread while
// the file is read for good: it agrees with the reading for good about
// shell integration, line rules and file end included, and applies nothing.
struct LookAheadCase {
    const char* name;
    std::string bytes;
    // What the look ahead must return; the full reading must leave noShellIntegration at the
    // opposite.
    bool keeps;
};

class ShellIntegrationLookAhead : public testing::TestWithParam<LookAheadCase> {};

// Reads the same file twice, first by the look ahead and then line by line into a record, and
// holds both against the one expected value. A line rule changed in one of the two readings and
// not in the other fails here.
TEST_P(ShellIntegrationLookAhead, AgreesWithTheReadingForGood) {
    const LookAheadCase& c = GetParam();
    std::string dir = freshTestDirectory();
    std::string path = dir + "\\tavi.conf";
    ASSERT_TRUE(writeFile(path, c.bytes));
    EXPECT_EQ(configurationKeepsShellIntegration(path.c_str()), c.keeps);
    LaunchConfig config;
    // Puts the flag into its starting state, so that what it holds at the end comes from the
    // file's lines.
    resetLaunchConfig(config);
    // The captured text is dropped on purpose: keyword_alone makes the parser report a line, which
    // is of no interest here.
    captureStandardError(dir + "\\err.txt", [&] {
        EXPECT_TRUE(forEachLine(path.c_str(), [&](const char* line, LineNumber n) {
            parseConfigLine(config, line, n);
        }));
    });
    EXPECT_EQ(config.noShellIntegration, !c.keeps);
}

// The option counts as the whole value of AddVMOption: "truely" merely begins like it, and the
// same text after AddNativeCodePath is a path. Case and surrounding blanks do not matter in the
// keyword, and blanks after the value are trimmed. The \x1a literal ends early because the 'A' and
// the two 'd' after it are hex digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellIntegrationLookAhead,
    testing::Values(
        LookAheadCase{"other_directives", "SetJavaVM client\r\nAddVMOption -Xmx512m\r\n", true},
        LookAheadCase{"switched_off",
                      "SetJavaVM client\r\nAddVMOption -Dno.shell.integration=true\r\n", false},
        LookAheadCase{"keyword_case_tabs_and_blanks",
                      "  addVMOPTION\t \t-Dno.shell.integration=true \t\r\n", false},
        LookAheadCase{"in_a_comment", "# AddVMOption -Dno.shell.integration=true\n", true},
        LookAheadCase{"another_value", "AddVMOption -Dno.shell.integration=truely\n", true},
        LookAheadCase{"another_directive", "AddNativeCodePath -Dno.shell.integration=true\n", true},
        LookAheadCase{"keyword_alone", "AddVMOption\n", true},
        LookAheadCase{"after_ctrl_z",
                      "SetJavaVM client\n\x1a"
                      "AddVMOption -Dno.shell.integration=true\n",
                      true}),
    [](const testing::TestParamInfo<LookAheadCase>& info) { return info.param.name; });

// False is also the answer for a file that switches the integration off, so a caller cannot tell
// the two apart by this result.
TEST(ShellIntegrationLookAhead, FileThatCannotBeReadKeepsNothing) {
    std::string dir = freshTestDirectory();
    EXPECT_FALSE(configurationKeepsShellIntegration((dir + "\\missing.conf").c_str()));
    EXPECT_FALSE(configurationKeepsShellIntegration(dir.c_str()));
}

} // namespace
