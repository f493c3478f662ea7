// Hostile configuration files given to the real tavi, taviw and kaln: each
// run ends, without a crash, in an outcome the launchers define.
#include "hostile_support.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One row of the corpus, used by two suites with opposite aims: HostileConfiguration gives the
// text to a program as its own configuration and wants reaches to arrive, while
// HostileIdeConfiguration puts the same text in the IDE's file and fails if reaches arrives at the
// compiler's VM.
struct ConfigCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as googletest demands.
    const char* name;
    std::string text;         // the file's bytes; {jdk}, {bin}, {root} are filled in
    int end;                  // the exit code, or anyDefinedEnd
    // Compared as a prefix, so a row can state "-Dhuge=vvvv" for a two-megabyte value. Empty means
    // nothing is checked.
    std::string reaches;      // a VM option (its start) the launch must pass on
    std::string neverReaches; // a VM option that must not reach the VM
    std::string errHas;       // a text standard error must hold
    bool directory = false;   // the file is a directory
};

// googletest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the bytes of the object rather than which row it was.
void PrintTo(const ConfigCase& c, std::ostream* os) {
    *os << c.name;
}

// "AddVMOption -D<name>=" padded with 'v' to a line of length characters.
std::string optionLineOfLength(const std::string& name, size_t length) {
    // length counts the keyword and the name but not the CR LF. For name n510 and length 510 the
    // prefix takes 19 characters and 491 'v' follow. The subtraction is unsigned, so length must
    // not be below the prefix's size.
    std::string line = "AddVMOption -D" + name + "=";
    return line + std::string(length - line.size(), 'v') + "\r\n";
}

// Numbers run from 0 to count - 1 while the launcher counts lines from 1, so with a count of 1000
// the last line, "alone999", is reported as line #1000.
std::string numberedLines(const std::string& before, const std::string& after, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += before + std::to_string(i) + after + "\r\n";
    return text;
}

// A comment line whose CR is the last byte of the reader's first 64 KB block
// and whose LF is the first of the next.
std::string crLfAcrossTheBlock() {
    // The '#' and 65534 'c' fill offsets 0 to 65534, which puts CR at 65535 and LF at 65536. The
    // option on the next line shows that the split pair still ends the comment.
    return "#" + std::string(65536 - 2, 'c') + "\r\nAddVMOption -Dblock=1\r\n";
}

// A value that runs over the block boundary.
std::string valueAcrossTheBlock() {
    std::string start = "AddVMOption -Dsplit=";
    // start has 20 characters, so 65506 '#' are written; their line end brings start to offset
    // 65508 and the value to 65528. So 8 of the 40 's' lie in the first 64 KB and 32 in the next,
    // and the row expects all 40 joined.
    return std::string(65536 - 10 - start.size(), '#') + "\r\n" + start + std::string(40, 's') +
           "\r\n";
}

std::string aroundBufferSizes() {
    std::string text;
    // The lengths straddle 512, 1024 and 65536, where a buffer without room for a line end or a
    // final NUL would show. The row checks the last and longest, n65537.
    for (size_t length : {510, 511, 512, 513, 514, 1023, 1024, 1025, 65535, 65536, 65537})
        text += optionLineOfLength("n" + std::to_string(length), length);
    return text;
}

// Longer than the 255 characters of a Windows file name and the 260 of MAX_PATH, so nothing of
// this name can exist there.
const std::string longName = std::string(300, 'L');

std::vector<ConfigCase> configCases() {
    const std::string keywords[] = {"AddJavaLibFile",     "AddJavaLibPath",      "AddVMOption",
                                    "AddNativeCodePath",  "SetJavaHome",         "SetJavaVM",
                                    "SetMainClass",       "SetUserHomeVariable", "RegisterEnvVar",
                                    "SetUpdateMainClass", "SetUpdateClassPath",  "SetBuiltRoot"};
    std::string alone, aloneWithBlanks;
    for (const std::string& keyword : keywords) {
        alone += keyword + "\r\n";
        aloneWithBlanks += " \t" + keyword + " \t \r\n";
    }
    std::vector<ConfigCase> cases = {
        {"empty_file", "", 0, "", "", ""},
        {"binary_garbage", pseudoRandomBytes(65536, 1, "\x1A"), 0, "", "", ""},
        {"binary_garbage_with_ctrl_z", pseudoRandomBytes(65536, 2), 0, "", "", ""},
        {"binary_garbage_then_a_good_line",
         pseudoRandomBytes(20000, 3, "\x1A") + "\r\nAddVMOption -Dafter=1\r\n", 0, "-Dafter=1", "",
         ""},
        {"three_megabyte_keyword", std::string(3 << 20, 'x'), 0, "", "", "[line #1][xxxxxxxx"},
        {"two_megabyte_value", "AddVMOption -Dhuge=" + std::string(2 << 20, 'v') + "\r\n", 0,
         "-Dhuge=vvvv", "", ""},
        {"two_megabyte_blank_line", repeated(" \t", 1 << 20) + "\r\nAddVMOption -Dafter=1\r\n", 0,
         "-Dafter=1", "", ""},
        {"two_megabyte_comment", "#" + std::string(2 << 20, '#') + "\r\nAddVMOption -Dafter=1\r\n",
         0, "-Dafter=1", "", ""},
        {"lines_around_buffer_sizes", aroundBufferSizes(), 0, "-Dn65537=vvv", "", ""},
        {"cr_lf_across_the_read_block", crLfAcrossTheBlock(), 0, "-Dblock=1", "", ""},
        {"value_across_the_read_block", valueAcrossTheBlock(), 0, "-Dsplit=" + std::string(40, 's'),
         "", ""},
        {"nul_bytes",
         withNuls("AddVMOption -Dnul=1\0tail\r\n\0\0\0\r\nSetJavaVM cl\0ient\r\n"
                  "\0AddVMOption -Dx=1\r\nAddVMOption -Dafter=1\r\n"),
         0, "-Dafter=1", "", ""},
        {"cr_only_line_ends", "AddVMOption -Da=1\rAddVMOption -Db=1\rSetJavaVM client\r", 0,
         "-Da=1", "", ""},
        {"only_carriage_returns", std::string(100000, '\r'), 0, "", "", ""},
        {"lf_cr_line_ends", "AddVMOption -Da=1\n\rAddVMOption -Db=1\n\r", 0, "-Db=1", "", ""},
        {"lone_cr_at_the_end", "AddVMOption -Dcr=1\r", 0, "-Dcr=1", "", ""},
        {"no_final_line_end", "AddVMOption -Dlast=1", 0, "-Dlast=1", "", ""},
        {"blank_and_tab_lines",
         repeated(" \t \r\n\t\t\n  \n\t\r\n", 5000) + "AddVMOption -Dafter=1\r\n", 0, "-Dafter=1",
         "", ""},
        {"half_a_million_empty_lines", std::string(500000, '\n') + "AddVMOption -Dlast=1\n", 0,
         "-Dlast=1", "", ""},
        {"keywords_alone", alone, 0, "", "", "[line #1][AddJavaLibFile] is invalid!"},
        {"keywords_alone_with_blanks", aloneWithBlanks, 0, "", "",
         "[line #12][ \tSetBuiltRoot \t ] is invalid!"},
        {"tabs_between_keyword_and_value", "AddVMOption\t\t-Dtab=1\r\n", 0, "-Dtab=1", "", ""},
        {"unknown_directives",
         "Frobnicate x\r\nSetJavaHomeX y\r\n= =\r\n-x y\r\nAdd VMOption -Dno=1\r\n"
         "ADDVMOPTION -Dcase=1\r\n",
         0, "-Dcase=1", "", "WARNING: Unknown directive: Frobnicate (in {conf}, line 1)\n"},
        {"hash_everywhere",
         "#\r\n##\r\n # SetJavaVM x\r\n#AddVMOption\r\nAddVMOption -D#=#\r\nSetMainClass #x#\r\n"
         "\t#\t\r\n#" +
             std::string(1000, '#') + "\r\n",
         0, "-D#=#", "", ""},
        {"format_specifiers",
         "%s%s%s%n\r\n%n %n\r\nAddVMOption -D%s%n%x=%p\r\nSetMainClass %s%s\r\n"
         "SetJavaVM %n\r\n%s%s%s%s%s%s%s%s\r\n",
         0, "-D%s%n%x=%p", "", ""},
        {"control_characters",
         "AddVMOption -Dbell=\x07\x08\x1B[31m\x7F\r\n\x01\x02\x03 \x04\r\n\x0B\x0C\r\n", 0,
         "-Dbell=\x07\x08\x1B[31m\x7F", "", ""},
        {"bytes_above_127",
         "AddVMOption -D\xE9=\xFF\x80\xA0\r\nSetMainClass \xC3\xA9t\xC3\xA9\r\n"
         "\xA0\x41\x64\x64VMOption -Dnbsp=1\r\n\xFF\xFF\xFF\r\nAddVMOption -Dafter=1\r\n",
         0, "-D\xE9=\xFF\x80\xA0", "", ""},
        {"utf8_byte_order_mark",
         "\xEF\xBB\xBF\x41\x64\x64VMOption -Dbom=1\r\nAddVMOption -Dafter=1\r\n", 0, "-Dafter=1",
         "", "WARNING: Unknown directive: \xEF\xBB\xBF\x41\x64\x64VMOption (in "},
        {"utf16_little_endian_with_bom",
         utf16("SetJavaHome C:\\nowhere\r\nAddVMOption -Dwide=1\r\nSetJavaVM client\r\n", false), 0,
         "", "", ""},
        {"utf16_big_endian_with_bom",
         utf16("SetJavaHome C:\\nowhere\r\nAddVMOption -Dwide=1\r\nSetJavaVM client\r\n", true), 0,
         "", "", ""},
        {"ctrl_z_in_the_middle",
         "AddVMOption -Dbefore=1\r\nAddVMOption -Dcut=ab\x1A\x63\x64\r\nAddVMOption -Dafter=1\r\n",
         0, "-Dcut=ab", "-Dafter=1", ""},
        {"ctrl_z_after_a_cr", "AddVMOption -Dcr=1\r\x1A\nAddVMOption -Dafter=1\r\n", 0, "-Dcr=1",
         "-Dafter=1", ""},
        {"odd_archive_directories",
         "AddJavaLibPath *?<>|\r\nAddJavaLibPath C:\\\r\nAddJavaLibPath \\\\?\\C:\\\r\n"
         "AddJavaLibPath ..\\..\\..\\..\\..\\..\\..\\..\\..\\..\r\nAddJavaLibPath //\r\n"
         "AddJavaLibPath {root}\\" +
             longName +
             "\r\nAddJavaLibPath {jdk}\\lib\\\\\\\r\nAddJavaLibPath ;;;\r\n"
             "AddJavaLibPath :\r\nAddJavaLibPath Z:\\\r\n",
         0, "", "", ""},
        {"odd_archive_files",
         "AddJavaLibFile " + std::string(5000, ';') +
             "\r\nAddJavaLibFile \\\\?\\\r\n"
             "AddJavaLibFile {root}\\" +
             longName + "\\x.jar\r\nAddJavaLibFile ////\r\nAddJavaLibFile %s\r\n",
         0, "", "", ""},
        {"odd_built_roots",
         "SetBuiltRoot .\r\nSetBuiltRoot C:\\\r\nSetBuiltRoot *\r\nSetBuiltRoot ..\\..\r\n"
         "SetBuiltRoot {root}\\" +
             longName +
             "\r\nSetBuiltRoot \\\\?\\C:\\windows\r\nSetBuiltRoot /\r\n"
             "SetBuiltRoot {root}\r\nSetBuiltRoot ?\r\n",
         0, "", "", ""},
        {"odd_environment_names",
         "RegisterEnvVar PATH\r\nRegisterEnvVar =\r\nRegisterEnvVar =C:\r\nRegisterEnvVar "
         "NOSUCH\r\n"
         "RegisterEnvVar %PATH%\r\nRegisterEnvVar A=B\r\nRegisterEnvVar " +
             std::string(40000, 'E') +
             "\r\nSetUserHomeVariable PATH\r\nSetUserHomeVariable NOSUCH\r\n"
             "SetUserHomeVariable =C:\r\nSetUserHomeVariable " +
             std::string(40000, 'U') + "\r\n",
         0, "-Denv.path=\"", "", ""},
        {"odd_main_classes",
         "SetMainClass ....\r\nSetMainClass /\r\nSetMainClass a b c\r\nSetMainClass " +
             std::string(100000, 'm') + "\r\n",
         0, "", "", ""},
        {"odd_vm_names_and_homes",
         "SetJavaVM -client\r\nSetJavaVM ../../x\r\nSetJavaVM " + std::string(10000, 'v') +
             "\r\nSetJavaHome \\\\?\\\r\nSetJavaHome " + std::string(40000, 'h') +
             "\r\nSetJavaHome ////\r\n",
         0, "", "", ""},
        {"odd_update_and_native_paths",
         "SetUpdateMainClass ....\r\nSetUpdateClassPath " + std::string(100000, ':') +
             "\r\nAddNativeCodePath ;;;;\r\nAddNativeCodePath " + std::string(100000, 'n') + "\r\n",
         0, "", "", ""},
        {"odd_vm_options",
         "AddVMOption -Dapplication.handle.help=true\r\nAddVMOption "
         "-Dno.shell.integration=false\r\n"
         "AddVMOption \"\r\nAddVMOption -Djava.class.path=\r\nAddVMOption -Xmx99999999g\r\n"
         "AddVMOption -Dafter=1\r\n",
         0, "-Dafter=1", "", ""},
        {"twenty_thousand_vm_options", numberedLines("AddVMOption -Dp", "=v", 20000), 0,
         "-Dp19999=v", "", ""},
        {"five_thousand_archive_files", numberedLines("AddJavaLibFile lib", ".jar", 5000), 0, "",
         "", ""},
        {"two_thousand_archive_directories", repeated("AddJavaLibPath {jdk}\\lib\r\n", 2000), 0, "",
         "", ""},
        {"five_thousand_environment_variables", repeated("RegisterEnvVar PATH\r\n", 5000), 0, "",
         "", ""},
        {"five_hundred_built_roots", repeated("SetBuiltRoot {root}\r\n", 500), 0, "", "", ""},
        {"a_thousand_unknown_directives", numberedLines("Nope", " x", 1000), 0, "", "",
         "WARNING: Unknown directive: Nope999 (in {conf}, line 1000)\n"},
        {"a_thousand_invalid_lines", numberedLines("alone", "", 1000), 0, "", "",
         "[line #1000][alone999] is invalid! (in {conf}, line 1000)\n"},
    };
    ConfigCase directory{"file_is_a_directory", "", 7, "", "", ""};
    directory.directory = true;
    cases.push_back(directory);
    return cases;
}

class HostileConfiguration : public testing::TestWithParam<std::tuple<ConfigCase, Program>> {};

TEST_P(HostileConfiguration, EndsInADefinedOutcome) {
    const ConfigCase& c = std::get<0>(GetParam());
    Program program = std::get<1>(GetParam());
    HostileSetup setup = makeHostileSetup(program);
    if (c.directory) {
        removeTree(setup.conf);
        ASSERT_TRUE(makeDirectories(setup.conf));
    } else {
        ASSERT_TRUE(writeFile(setup.conf, expand(c.text, placesOf(setup))));
    }
    Outcome outcome = runHostile(setup, program, hostileRun(setup, program, {}));
    expectDefinedOutcome(outcome, c.end, expand(c.errHas, placesOf(setup)));
    std::vector<std::string> options = vmOptions(outcome.ownEvents);
    auto passed = [&](const std::string& start, bool whole) {
        for (const std::string& option : options)
            if (whole ? option == start : option.compare(0, start.size(), start) == 0)
                return true;
        return false;
    };
    if (!c.reaches.empty()) {
        EXPECT_TRUE(passed(c.reaches, false)) << "no VM option begins with " << c.reaches;
    }
    if (!c.neverReaches.empty()) {
        EXPECT_FALSE(passed(c.neverReaches, true)) << c.neverReaches << " reached the VM";
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileConfiguration,
                         testing::Combine(testing::ValuesIn(configCases()),
                                          testing::ValuesIn(allPrograms())),
                         caseAndProgramName<ConfigCase>);

// The compiler without a Java home of its own takes the IDE's, from the first
// SetJavaHome line of tavi.conf beside it, and nothing else of that file.
class HostileIdeConfiguration : public testing::TestWithParam<ConfigCase> {};

TEST_P(HostileIdeConfiguration, ReadByTheCompilerForItsJavaHome) {
    const ConfigCase& c = GetParam();
    // This file has no SetJavaHome, which is what sends the compiler to tavi.conf for one. Its
    // option marks the compiler's own configuration in the check below.
    std::string kalnConf = "SetJavaVM client\r\nAddVMOption -Dfrom=kaln.conf\r\n";
    HostileSetup setup = makeHostileSetup(Program::kaln, FixtureSdk(), &kalnConf);
    // The good SetJavaHome stands before the hostile text, so later ones in it, as in
    // odd_vm_names_and_homes, must not replace it. Were the text first, its bytes could spoil or
    // cut off the line that the run depends on.
    ASSERT_TRUE(writeFile(setup.installation.bin + "\\tavi.conf",
                          "SetJavaHome " + setup.installation.jdk + "\r\n" +
                              expand(c.text, placesOf(setup))));
    Outcome outcome =
        runHostile(setup, Program::kaln, hostileRun(setup, Program::kaln, {}, false, "", false));
    // Takes 0 and no error text instead of the row's end and errHas, as the hostile lines are not
    // supposed to be acted on here.
    expectDefinedOutcome(outcome, 0, "");
    std::vector<std::string> options = vmOptions(outcome.ownEvents);
    // The emptiness test must come first, since front() on an empty vector is undefined. It also
    // catches a run in which no VM option was seen, which would let the loop below pass with
    // nothing compared.
    EXPECT_TRUE(!options.empty() && options.front() == "-Dfrom=kaln.conf")
        << "the compiler's own configuration did not come first";
    // An empty reaches is a prefix of any option and would make each comparison below fail.
    if (!c.reaches.empty()) {
        for (const std::string& option : options) {
            EXPECT_NE(option.compare(0, c.reaches.size(), c.reaches), 0)
                << "a line of the IDE's configuration reached the compiler's VM";
        }
    }
}

// The directory is left out because the good SetJavaHome line has to stand in the same file as the
// hostile text.
std::vector<ConfigCase> readableConfigCases() {
    std::vector<ConfigCase> cases;
    for (const ConfigCase& c : configCases())
        if (!c.directory)
            cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileIdeConfiguration, testing::ValuesIn(readableConfigCases()),
                         [](const testing::TestParamInfo<ConfigCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
