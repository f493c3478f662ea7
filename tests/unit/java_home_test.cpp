// Writing the Java home back into configuration files, and reading it from
// the IDE's own tavi.conf.
#include "java_home.h"
#include "launch_config.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The expected texts below spell this value out in their SetJavaHome lines, so both have to change
// together.
const char* const newHome = R"(C:\jdk)";

// A text with its NUL bytes.
template <size_t N> std::string bytes(const char (&literal)[N]) {
    // N counts the literal's closing NUL, so N - 1 keeps just the bytes written: "A\0B" has N = 4
    // and gives three bytes, where the plain const char* constructor would stop after the A.
    return std::string(literal, N - 1);
}

// The texts are std::string rather than const char* because some rows hold NUL bytes or are put
// together from long runs of one character.
struct RewriteCase {
    const char* name;
    std::string before;
    std::string after;
};

class RewriteJavaHome : public testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteJavaHome, ReplacesTheFirstLineOrAppendsOne) {
    std::string path = freshTestDirectory() + "\\tavi.conf";
    ASSERT_TRUE(writeFile(path, GetParam().before));
    EXPECT_TRUE(rewriteJavaHome(newHome, path.c_str()));
    EXPECT_EQ(readFile(path), GetParam().after);
    // After a success the work file is gone; the read-only case below shows that it has this name.
    EXPECT_FALSE(fileExists(path + "_bak"));
}

// Longer than one chunk: with the keyword and its blank the line has 12 + 1500 = 1512 bytes before
// its ending, so no single chunk of 1023 bytes holds it.
const std::string longValue(1500, 'v');

// The odd lengths place the keyword at the edge of a 1023-byte chunk. 1012 blanks and the 11
// letters of SetJavaHome fill one exactly, so the X that makes it another word comes in the next.
// 1015 blanks split the keyword after its eighth letter. "AddVMOption " and 1011 letters also make
// 1023, so the next chunk begins with SetJavaHome although the line does not. A replaced line
// keeps its own ending, while an appended one has CR LF on both sides, even after a final line
// break.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteJavaHome,
    testing::Values(
        RewriteCase{"only_a_commented_line",
                    "# the SDK\r\n#SetJavaHome C:\\old\r\nAddVMOption -X\r\n",
                    "# the SDK\r\nSetJavaHome C:\\jdk\r\nAddVMOption -X\r\n"},
        RewriteCase{"commented_with_blanks_keeps_its_lf",
                    "AddVMOption -X\n  #  SetJavaHome C:\\old\n",
                    "AddVMOption -X\nSetJavaHome C:\\jdk\n"},
        RewriteCase{"two_active_and_a_commented_one",
                    "SetJavaHome a\r\nX y\r\n\tsetjavahome b\r\n# SetJavaHome c\r\n",
                    "SetJavaHome C:\\jdk\r\nX y\r\n# SetJavaHome c\r\n"},
        RewriteCase{"none_with_final_line_break", "AddVMOption -X\r\n",
                    "AddVMOption -X\r\n\r\nSetJavaHome C:\\jdk\r\n"},
        RewriteCase{"none_without_final_line_break", "AddVMOption -X",
                    "AddVMOption -X\r\nSetJavaHome C:\\jdk\r\n"},
        RewriteCase{"empty_file", "", "\r\nSetJavaHome C:\\jdk\r\n"},
        RewriteCase{"keyword_running_on_is_another_word", "SetJavaHomeX a\n",
                    "SetJavaHomeX a\n\r\nSetJavaHome C:\\jdk\r\n"},
        RewriteCase{"keyword_alone", "SetJavaHome\n", "SetJavaHome C:\\jdk\n"},
        RewriteCase{"tab_after_keyword", "SETJAVAHOME\tC:\\old\n", "SetJavaHome C:\\jdk\n"},
        RewriteCase{"last_line_without_ending", "X y\nSetJavaHome C:\\old",
                    "X y\nSetJavaHome C:\\jdk"},
        RewriteCase{"bytes_pass_unchanged", bytes("A\0B\xff\rC\n"),
                    bytes("A\0B\xff\rC\n\r\nSetJavaHome C:\\jdk\r\n")},
        // The reader stops at a Ctrl-Z: the new line goes before it, and what
        // follows it stays as it was.
        RewriteCase{"ctrl_z_ends_the_file",
                    "X y\n\x1a"
                    "SetJavaHome x\n",
                    "X y\n\r\nSetJavaHome C:\\jdk\r\n\x1a"
                    "SetJavaHome x\n"},
        RewriteCase{"ctrl_z_only", "\x1a", "\r\nSetJavaHome C:\\jdk\r\n\x1a"},
        RewriteCase{"ctrl_z_after_the_line",
                    "SetJavaHome C:\\old\x1a"
                    "junk",
                    "SetJavaHome C:\\jdk\x1a"
                    "junk"},
        // A CR inside a line belongs to the line, as the reader takes it; one
        // at its start is trimmed by the reader.
        RewriteCase{"lone_cr_inside_the_line", "SetJavaHome C:\\old\rjunk\r\nX y\r\n",
                    "SetJavaHome C:\\jdk\r\nX y\r\n"},
        RewriteCase{"cr_before_a_later_keyword", "SetJavaHome a\r\n\rSetJavaHome C:\\old\r\n",
                    "SetJavaHome C:\\jdk\r\n"},
        // Lines longer than the 1023-byte chunks are decided as a whole.
        RewriteCase{"long_line_before", "#" + std::string(3000, 'c') + "\r\nSetJavaHome a\r\n",
                    "#" + std::string(3000, 'c') + "\r\nSetJavaHome C:\\jdk\r\n"},
        RewriteCase{"long_java_home_line_replaced_whole",
                    "SetJavaHome " + longValue + "\r\nX y\r\n", "SetJavaHome C:\\jdk\r\nX y\r\n"},
        RewriteCase{"long_later_line_dropped_whole",
                    "SetJavaHome a\nSetJavaHome " + longValue + "\nX y\n",
                    "SetJavaHome C:\\jdk\nX y\n"},
        RewriteCase{"later_keyword_after_many_blanks_runs_on",
                    "SetJavaHome a\n" + std::string(1012, ' ') + "SetJavaHomeX keep\n",
                    "SetJavaHome C:\\jdk\n" + std::string(1012, ' ') + "SetJavaHomeX keep\n"},
        RewriteCase{"later_line_after_many_blanks_dropped",
                    "SetJavaHome a\n" + std::string(1015, ' ') + "SetJavaHome C:\\older\n",
                    "SetJavaHome C:\\jdk\n"},
        RewriteCase{"keyword_inside_a_long_line_is_no_line",
                    "AddVMOption " + std::string(1011, 'o') + "SetJavaHome x\n",
                    "AddVMOption " + std::string(1011, 'o') +
                        "SetJavaHome x\n\r\nSetJavaHome C:\\jdk\r\n"}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return info.param.name; });

TEST(RewriteJavaHome, ReadOnlyFileStaysAndTheWorkFileRemains) {
    std::string path = freshTestDirectory() + "\\tavi.conf";
    ASSERT_TRUE(writeFile(path, "SetJavaHome C:\\old\r\n"));
    // A read-only file can still be read but not replaced, so the rewrite gets as far as a
    // complete work file and fails only when that should take the original's place.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(rewriteJavaHome(newHome, path.c_str()));
    EXPECT_EQ(readFile(path), "SetJavaHome C:\\old\r\n");
    // The work file holds the whole new text, so the result of the rewrite is still there after
    // the failure.
    EXPECT_EQ(readFile(path + "_bak"), "SetJavaHome C:\\jdk\r\n");
    // Windows does not delete a read-only file, so the attribute is taken off again to let the
    // directory be removed later.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(RewriteJavaHome, MissingFileLeavesNoFiles) {
    std::string missing = freshTestDirectory() + "\\missing.conf";
    // A rewrite changes an existing file only: it must neither create the configuration nor leave
    // a work file for it.
    EXPECT_FALSE(rewriteJavaHome(newHome, missing.c_str()));
    EXPECT_FALSE(fileExists(missing));
    EXPECT_FALSE(fileExists(missing + "_bak"));
}

// Whatever has the work file's name (a work file a failed rewrite left, a
// directory, a link) is never opened: the work file takes the next free name.
TEST(RewriteJavaHome, WorkFileTakesTheNextFreeName) {
    std::string path = freshTestDirectory() + "\\tavi.conf";
    writeFile(path, "SetJavaHome C:\\old\r\n");
    writeFile(path + "_bak", "left by an earlier rewrite\r\n");
    // The second name belongs to a directory, and the file put inside it shows afterwards that the
    // directory was not touched.
    makeDirectories(path + "_bak1");
    writeFile(path + "_bak1\\inside", "x");
    EXPECT_TRUE(rewriteJavaHome(newHome, path.c_str()));
    EXPECT_EQ(readFile(path), "SetJavaHome C:\\jdk\r\n");
    EXPECT_EQ(readFile(path + "_bak"), "left by an earlier rewrite\r\n");
    EXPECT_EQ(readFile(path + "_bak1\\inside"), "x");
    // With _bak and _bak1 taken, _bak2 is the next free name; it must be gone again once the
    // rewrite has succeeded.
    EXPECT_FALSE(fileExists(path + "_bak2"));
}

// The first SetJavaHome line of tavi.conf beside the file being read. The
// answer is kept for the process, so each case runs in a process of its own.
struct IdeHomeCase {
    const char* name;
    // Only named, not written: the test creates tavi.conf alone. TAVI.CONF is that same file,
    // since Windows ignores case in names, and then no home is expected although the file has one.
    const char* configName;
    std::string ideConf;
    const char* expected; // "<none>" for none
};

class FindIdeJavaHome : public testing::TestWithParam<IdeHomeCase> {};

TEST_P(FindIdeJavaHome, TakesTheFirstValue) {
    std::string dir = freshTestDirectory();
    writeFile(dir + "\\tavi.conf", GetParam().ideConf);
    LaunchConfig config;
    std::string configPath = dir + "\\" + GetParam().configName;
    config.configPath = &configPath[0];
    const char* found = findIdeJavaHome(config);
    EXPECT_EQ(found ? std::string(found) : "<none>", GetParam().expected);
    // Compares the pointers, not the texts: the second call must give back the very answer that
    // was kept, or null again.
    EXPECT_EQ(findIdeJavaHome(config), found);
    // The characters belong to configPath, which is destroyed before config because it was
    // declared later. Clearing the pointer keeps the record from holding an address that is no
    // longer valid.
    config.configPath = nullptr;
}

// Blanks around the value go, while those inside it and its forward slashes stay. The keyword is
// matched here as a mere prefix, so "SetJavaHomeX C:\jdk" gives "X C:\jdk", whereas
// rewriteJavaHome takes the same word for a different one and leaves its line alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindIdeJavaHome,
    testing::Values(
        IdeHomeCase{"first_value_as_written", "kaln.conf",
                    "# x\n\n  setjavahome \t D:/jdk one/ \r\nSetJavaHome E:\\later\n",
                    "D:/jdk one/"},
        IdeHomeCase{"keyword_alone_passed_over", "kaln.conf", "SetJavaHome\t\nSetJavaHome E:\\x\n",
                    "E:\\x"},
        IdeHomeCase{"keyword_running_on_gives_the_rest", "kaln.conf", "SetJavaHomeX C:\\jdk\n",
                    "X C:\\jdk"},
        IdeHomeCase{"commented_line_ignored", "kaln.conf", "#SetJavaHome C:\\jdk\n", "<none>"},
        IdeHomeCase{"reading_tavi_conf_itself", "TAVI.CONF", "SetJavaHome C:\\jdk\n", "<none>"}),
    [](const testing::TestParamInfo<IdeHomeCase>& info) { return info.param.name; });

TEST(FindIdeJavaHome, SetsTheIdeConfigurationPath) {
    std::string dir = freshTestDirectory();
    LaunchConfig config;
    std::string configPath = dir + "\\kaln.conf";
    config.configPath = &configPath[0];
    // This test writes no tavi.conf, so there is no home to find, yet the search must still record
    // the path where it looked.
    EXPECT_EQ(findIdeJavaHome(config), nullptr);
    EXPECT_EQ(std::string(config.ideConfigPath), dir + "\\tavi.conf");
    config.configPath = nullptr;
}

} // namespace
