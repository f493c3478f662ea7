// The twelve directives, alone and repeated, with real directories.
#include "archive_fixture.h"
#include "directives.h"
#include "launch_config.h"
#include "output_capture.h"
#include "process_flags.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string fieldOf(const LaunchConfig& config, const std::string& field) {
    if (field == "classPath")
        return textOrNone(config.classPath.text);
    if (field == "libraryPath")
        return textOrNone(config.libraryPath.text);
    if (field == "javaHome")
        return textOrNone(config.javaHome);
    if (field == "vmName")
        return textOrNone(config.vmName);
    if (field == "mainClass")
        return textOrNone(config.mainClass);
    if (field == "userHome")
        return textOrNone(config.userHome);
    if (field == "updateMainClass")
        return textOrNone(config.updateMainClass);
    if (field == "updateClassPath")
        return textOrNone(config.updateClassPath);
    // The first word brings its own trailing blank, so a case that expects only this flag has to
    // write "handleHelp " with the blank.
    if (field == "flags")
        return std::string(config.handleHelp ? "handleHelp " : "") +
               (config.noShellIntegration ? "noShellIntegration" : "");
    // Any name not matched above ends here, so a misspelt field in a case would compare the VM
    // options. The brackets mark where each option starts and ends, which makes an empty one
    // visible as [].
    return bracketed(config.vmOptions);
}

// Directives applied in order through their keywords; the field they change.
struct DirectiveCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> directives;
    // One of the names that fieldOf knows, or "vmOptions" for its last return.
    const char* field;
    const char* expected;
};

class Directive : public testing::TestWithParam<DirectiveCase> {};

TEST_P(Directive, ChangesItsField) {
    const DirectiveCase& c = GetParam();
    EnvironmentGuard env({{"TAVI_SET_VAR", "set value"},
                          {"Tavi_Mixed_Case", "x y"},
                          {"TAVI_UNSET_VAR", nullptr},
                          {"TAVI_USER_HOME", nullptr}});
    LaunchConfig config;
    for (const auto& directive : c.directives)
        applyNamedDirective(config, directive.first, directive.second);
    EXPECT_EQ(fieldOf(config, c.field), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Directive,
    testing::Values(
        DirectiveCase{"lib_file_twice_in_order",
                      {{"AddJavaLibFile", "lib/a.jar"}, {"addjavalibfile", R"(C:\b.jar)"}},
                      "classPath",
                      R"(lib\a.jar;C:\b.jar)"},
        DirectiveCase{"lib_file_empty_adds_nothing",
                      {{"AddJavaLibFile", "a.jar"}, {"AddJavaLibFile", ""}},
                      "classPath",
                      "a.jar"},
        DirectiveCase{"vm_options_in_order",
                      {{"AddVMOption", "-Xmx1g"}, {"AddVMOption", "-Da=b c"}, {"AddVMOption", ""}},
                      "vmOptions",
                      "[-Xmx1g][-Da=b c][]"},
        DirectiveCase{"help_flag_is_no_option",
                      {{"AddVMOption", "-Dapplication.handle.help=true"}},
                      "flags",
                      "handleHelp "},
        DirectiveCase{"shell_flag_is_no_option",
                      {{"AddVMOption", "-Dno.shell.integration=true"}},
                      "flags",
                      "noShellIntegration"},
        DirectiveCase{"flag_values_in_other_case_are_options",
                      {{"AddVMOption", "-Dapplication.handle.help=True"},
                       {"AddVMOption", "-DNO.shell.integration=true"}},
                      "vmOptions",
                      "[-Dapplication.handle.help=True][-DNO.shell.integration=true]"},
        DirectiveCase{"native_paths_after_path",
                      {{"AddNativeCodePath", "bin/native"}, {"AddNativeCodePath", R"(C:\n)"}},
                      "libraryPath",
                      R"(bin\native;C:\n)"},
        DirectiveCase{"java_home_slashes_and_trailing_backslashes",
                      {{"SetJavaHome", R"(C:/jdk\\)"}},
                      "javaHome",
                      R"(C:\jdk)"},
        DirectiveCase{
            "java_home_last_wins", {{"SetJavaHome", "a"}, {"SetJavaHome", "b"}}, "javaHome", "b"},
        DirectiveCase{"java_home_only_backslashes", {{"SetJavaHome", R"(\\\)"}}, "javaHome", ""},
        DirectiveCase{"vm_name_unchanged", {{"SetJavaVM", "My.VM/x"}}, "vmName", "My.VM/x"},
        DirectiveCase{"main_class_slash_form_last_wins",
                      {{"SetMainClass", "a.B"}, {"SetMainClass", "com.example.Main"}},
                      "mainClass",
                      "com/example/Main"},
        DirectiveCase{"main_class_empty", {{"SetMainClass", ""}}, "mainClass", ""},
        DirectiveCase{"user_home_from_variable",
                      {{"SetUserHomeVariable", "TAVI_SET_VAR"}},
                      "userHome",
                      "set value"},
        DirectiveCase{"user_home_variable_unset",
                      {{"SetUserHomeVariable", "TAVI_UNSET_VAR"}},
                      "userHome",
                      "<none>"},
        DirectiveCase{"env_var_property_lower_case_quoted",
                      {{"RegisterEnvVar", "Tavi_Mixed_Case"}, {"RegisterEnvVar", "TAVI_UNSET_VAR"}},
                      "vmOptions",
                      "[-Denv.tavi_mixed_case=\"x y\"]"},
        DirectiveCase{
            "update_main_class", {{"SetUpdateMainClass", "a.b.C"}}, "updateMainClass", "a/b/C"},
        DirectiveCase{"update_class_path_portable_form",
                      {{"SetUpdateClassPath", "lib/a.jar:lib/b.jar"}},
                      "updateClassPath",
                      R"(lib\a.jar;lib\b.jar)"},
        DirectiveCase{"update_class_path_drive_colon",
                      {{"SetUpdateClassPath", "C:/u.jar"}},
                      "updateClassPath",
                      R"(C;\u.jar)"}),
    [](const testing::TestParamInfo<DirectiveCase>& info) { return info.param.name; });

TEST(Directive, UserHomeFallsBackToTaviUserHome) {
    EnvironmentGuard env({{"TAVI_UNSET_VAR", nullptr}, {"TAVI_USER_HOME", R"(D:\home)"}});
    LaunchConfig config;
    // The named variable is unset, so the value has to come from TAVI_USER_HOME.
    applyDirective(config, SetUserHomeVariable, "TAVI_UNSET_VAR");
    EXPECT_STREQ(config.userHome, R"(D:\home)");
}

TEST(Directive, UnknownKeywordWarnsWithTheKeywordOnly) {
    LaunchConfig config;
    std::string reported = captureStandardError(freshTestDirectory() + "\\err.txt", [&] {
        // The keyword is a known one with an s added. It must not match by its beginning, and the
        // value x.jar must not show up in the warning.
        applyNamedDirective(config, "AddJavaLibFiles", "x.jar");
    });
    EXPECT_EQ(reported, "WARNING: Unknown directive: AddJavaLibFiles\n");
    // A null text, not an empty one, proves that the class path was not touched at all.
    EXPECT_EQ(config.classPath.text, nullptr);
}

// GoogleTest runs suites whose names end in DeathTest before the others. Kinds 12 and -1 are the
// nearest values outside the twelve directives, one on each side.
TEST(DirectiveDeathTest, KindOutsideTheTableEndsWithMessage13) {
    LaunchConfig config;
    // The block runs in a child process, so noMessageBox stays unchanged in this one. It is set
    // because a message box would wait for a click and the child would not end. The empty pattern
    // accepts any error output, leaving the exit code of 13 as the check.
    EXPECT_EXIT(
        {
            noMessageBox = true;
            applyDirective(config, 12, "x");
        },
        testing::ExitedWithCode(13), "");
    EXPECT_EXIT(
        {
            noMessageBox = true;
            applyDirective(config, -1, "x");
        },
        testing::ExitedWithCode(13), "");
}

TEST(Directive, MainClassDefault) {
    LaunchConfig config;
    EXPECT_STREQ(mainClassOrDefault(config), "ferrant/ideimpl/IdeMain");
    // An empty name counts as not set, so the default is returned again.
    applyDirective(config, SetMainClass, "");
    EXPECT_STREQ(mainClassOrDefault(config), "ferrant/ideimpl/IdeMain");
    // mainClassOrDefault also stores the default in the configuration: the directive had left an
    // empty text there. A later SetMainClass still replaces it, as the last check shows.
    EXPECT_STREQ(config.mainClass, "ferrant/ideimpl/IdeMain");
    applyDirective(config, SetMainClass, "x.Y");
    EXPECT_STREQ(mainClassOrDefault(config), "x/Y");
}

class ArchiveDirectory : public testing::Test {
  protected:
    // The files hold only two letters and are no real archives, since the search goes by name. The
    // text file must be ignored, while the directory classes.jar matches *.jar and is expected in
    // the list like a file.
    void SetUp() override {
        dir = freshTestDirectory() + "\\lib";
        for (const char* name : {"b.jar", "a.zip", "c.jar", "readme.txt"})
            writeFile(dir + "\\" + name, "PK");
        makeDirectories(dir + "\\classes.jar");
    }
    // Every jar in the system's order, then every zip, each after a ';'.
    std::string expectedArchives(const std::string& prefix) {
        // The order is asked of the system and not written down here, because it depends on the
        // file system that holds the directory.
        std::string list;
        for (const char* pattern : {"*.jar", "*.zip"})
            for (const std::string& name : searchOrder(dir + "\\" + pattern))
                list += ";" + prefix + name;
        return list;
    }
    std::string dir;
};

TEST_F(ArchiveDirectory, JarsThenZipsAfterTheClassPath) {
    LaunchConfig config;
    applyDirective(config, AddJavaLibFile, "first.jar");
    applyDirective(config, AddJavaLibPath, dir.c_str());
    ASSERT_EQ(searchOrder(dir + "\\*.jar").size(), 3u); // the directory named like one too
    // Two separators follow first.jar: one joins the directory's list to the class path, the other
    // is the one each archive brings along.
    EXPECT_EQ(textOrNone(config.classPath.text), "first.jar;" + expectedArchives(dir + "\\"));
}

TEST_F(ArchiveDirectory, EmptyClassPathGetsALeadingSeparator) {
    LaunchConfig config;
    // The directory is written with forward slashes throughout and one at the end. The expected
    // text has backslashes and a single one before each name, so the value must be converted and
    // its last slash not doubled.
    std::string slashed = dir + "/";
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    applyDirective(config, AddJavaLibPath, slashed.c_str());
    // Nothing stood in the class path before, yet the result begins with ';', because each archive
    // is written with its separator in front.
    EXPECT_EQ(textOrNone(config.classPath.text), expectedArchives(dir + "\\"));
}

TEST_F(ArchiveDirectory, DirectoryWithoutArchivesChangesNothing) {
    LaunchConfig config;
    applyDirective(config, AddJavaLibFile, "first.jar");
    makeDirectories(dir + "\\empty");
    // An empty directory, a missing one and an empty value must all leave the class path without
    // even a trailing separator.
    applyDirective(config, AddJavaLibPath, (dir + "\\empty").c_str());
    applyDirective(config, AddJavaLibPath, (dir + "\\missing").c_str());
    applyDirective(config, AddJavaLibPath, "");
    EXPECT_EQ(textOrNone(config.classPath.text), "first.jar");
}

// However the launcher searches, the archives and their order are those of
// the searches "*.jar" then "*.zip", names matched through their 8.3 names
// and names outside ASCII included.
class ArchiveListing : public testing::TestWithParam<ArchiveDirectoryCase> {};

TEST_P(ArchiveListing, IsWhatTheTwoSearchesGive) {
    const ArchiveDirectoryCase& c = GetParam();
    std::string dir = makeArchiveDirectory(freshTestDirectory(), c);
    // A fatal assertion, since the comparison means nothing without the directory. The message
    // names the case, because the cause lies in the machine and not in the launcher.
    ASSERT_FALSE(dir.empty()) << "cannot make the directory of " << c.name;
    // When the machine cannot produce what the case is about, the test is skipped with the reason
    // and does not count as passed.
    std::string why = whyTheCaseCannotShow(dir, c);
    if (!why.empty())
        GTEST_SKIP() << why;
    std::string expected = searchedArchives(dir + "\\");
    // An empty expectation would leave the archives and their order unchecked, so it fails here
    // first.
    ASSERT_FALSE(expected.empty());
    // The directory is given without and with its trailing backslash, and both must lead to the
    // same text. A fresh configuration each time keeps the first result out of the second.
    for (const std::string& value : {dir, dir + "\\"}) {
        LaunchConfig config;
        applyDirective(config, AddJavaLibPath, value.c_str());
        EXPECT_EQ(textOrNone(config.classPath.text), expected) << value;
    }
    LaunchConfig config;
    applyDirective(config, AddJavaLibFile, "first.jar");
    applyDirective(config, AddJavaLibPath, dir.c_str());
    EXPECT_EQ(textOrNone(config.classPath.text), "first.jar;" + expected);
}

INSTANTIATE_TEST_SUITE_P(Directories, ArchiveListing, testing::ValuesIn(archiveDirectoryCases),
                         [](const testing::TestParamInfo<ArchiveDirectoryCase>& info) {
                             return info.param.name;
                         });

TEST(BuiltRoot, AddsTheClassesOfVisibleSubdirectories) {
    std::string root = freshTestDirectory() + "\\root";
    // Only a may be added: .svn is left out for its leading dot, b for the hidden attribute set
    // below, and c because it is a file.
    for (const char* sub : {"a", ".svn", "b"})
        makeDirectories(root + "\\" + sub);
    writeFile(root + "\\c", "file");
    ASSERT_TRUE(SetFileAttributesA((root + "\\b").c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Reading the attribute back proves that b is really hidden; otherwise a wrong result could
    // come from the file system and not from the directive.
    ASSERT_TRUE(GetFileAttributesA((root + "\\b").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    LaunchConfig config;
    applyDirective(config, AddJavaLibFile, "first.jar");
    applyDirective(config, SetBuiltRoot, root.c_str());
    // No classes directory was made below a, yet it is listed: the entry is formed from the
    // subdirectory's name without asking whether it exists.
    EXPECT_EQ(textOrNone(config.classPath.text), "first.jar;" + root + "\\a\\classes");
    // The trailing backslash must not be doubled. Applying the same root again adds its entry a
    // second time, as entries already present are not looked for.
    applyDirective(config, SetBuiltRoot, (root + "\\").c_str());
    EXPECT_EQ(textOrNone(config.classPath.text),
              "first.jar;" + root + "\\a\\classes;" + root + "\\a\\classes");
}

} // namespace
