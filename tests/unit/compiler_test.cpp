// The compiler launcher's own rules: absolute path lists, its configuration
// path and its argument log.
#include "compiler.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct PathListCase {
    const char* name;
    const char* exeDir;
    const char* list; // nullptr: absent
    const char* expected;
};

class AbsolutePathList : public testing::TestWithParam<PathListCase> {};

TEST_P(AbsolutePathList, MakesEveryEntryAbsoluteAgainstTheLauncherDirectory) {
    const PathListCase& c = GetParam();
    LauncherState state;
    // The state only borrows this pointer to a literal. The test frees the result of
    // absolutePathList and nothing in the state.
    state.exeDir = const_cast<char*>(c.exeDir);
    char* result = absolutePathList(state, c.list);
    // textOrNone stands on both sides because either may be null, and a std::string cannot be made
    // from null. An absent list must give null, an empty one an empty string.
    EXPECT_EQ(textOrNone(result), textOrNone(c.expected));
    free(result);
}

const char* const ide = R"(C:\IDE\bin)";

INSTANTIATE_TEST_SUITE_P(
    Cases, AbsolutePathList,
    testing::Values(
        PathListCase{"relative", ide, R"(..\lib\a.jar)", R"(C:\IDE\bin\..\lib\a.jar)"},
        PathListCase{"drive", ide, R"(C:\x\b.jar)", R"(C:\x\b.jar)"},
        PathListCase{"drive_relative", ide, R"(D:b.jar)", R"(D:b.jar)"},
        PathListCase{"unc", ide, R"(\\srv\share\c.jar)", R"(\\srv\share\c.jar)"},
        PathListCase{"rooted", ide, R"(\tools\d.jar)", R"(C:\tools\d.jar)"},
        PathListCase{"slashes_stay", ide, "lib/e.jar", R"(C:\IDE\bin\lib/e.jar)"},
        PathListCase{"blanks_and_quotes_stay", ide, R"( "q".jar)", R"(C:\IDE\bin\ "q".jar)"},
        PathListCase{"one_character", ide, "a", R"(C:\IDE\bin\a)"},
        PathListCase{"empty_entries_dropped", ide, R"(..\lib\a.jar;;C:\x\b.jar;)",
                     R"(C:\IDE\bin\..\lib\a.jar;C:\x\b.jar)"},
        PathListCase{"leading_separator", ide, ";a.jar", R"(C:\IDE\bin\a.jar)"},
        PathListCase{"empty", ide, "", ""}, PathListCase{"separators_only", ide, ";;;", ""},
        PathListCase{"absent", ide, nullptr, nullptr},
        // A rooted name against a network directory means its share's root.
        PathListCase{"rooted_against_unc", R"(\\srv\share\ide\bin)", R"(\tools\d.jar)",
                     R"(\\srv\share\tools\d.jar)"},
        PathListCase{"relative_against_unc", R"(\\srv\share\ide\bin)", R"(lib\a.jar)",
                     R"(\\srv\share\ide\bin\lib\a.jar)"},
        PathListCase{"relative_against_drive_root", R"(C:\)", R"(lib\a.jar)", R"(C:\lib\a.jar)"}),
    [](const testing::TestParamInfo<PathListCase>& info) { return info.param.name; });

// The result grows to about 650,000 characters, so this covers the building of a long list that
// the short cases above do not reach.
TEST(AbsolutePathList, ManyEntries) {
    LauncherState state;
    state.exeDir = const_cast<char*>(ide);
    std::string list;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        std::string entry = "lib\\archive-" + std::to_string(i) + ".jar";
        // Each input entry ends with a separator, the last one too, while the expected text has
        // separators only between entries. The final one must therefore be dropped.
        list += entry + ";";
        expected += (i ? ";" : "") + std::string(ide) + "\\" + entry;
    }
    char* result = absolutePathList(state, list.c_str());
    EXPECT_EQ(std::string(result), expected);
    free(result);
}

struct ConfigPathCase {
    const char* name;
    const char* exePath;
    const char* expected;
};

class CompilerConfigPath : public testing::TestWithParam<ConfigPathCase> {};

TEST_P(CompilerConfigPath, FollowsTheExecutableName) {
    LauncherState state;
    state.exePath = const_cast<char*>(GetParam().exePath);
    EXPECT_STREQ(compilerConfigPath(state), GetParam().expected);
    // Asked again, the stored path is returned as it is.
    const char* first = state.configPath;
    // Both sides are char pointers, so EXPECT_EQ compares addresses, not text: the second call
    // must return the stored block and not build an equal one.
    EXPECT_EQ(compilerConfigPath(state), first);
    // compilerConfigPath leaves a heap string in the state, which is released here. The executable
    // path is a literal and must not be freed.
    free(state.configPath);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompilerConfigPath,
    testing::Values(
        ConfigPathCase{"console_name", R"(C:\IDE\bin\kaln.exe)", R"(C:\IDE\bin\kaln.conf)"},
        ConfigPathCase{"windowed_name", R"(C:\IDE\bin\kalnw.exe)", R"(C:\IDE\bin\kaln.conf)"},
        ConfigPathCase{"upper_case", R"(C:\IDE\bin\KALNW.EXE)", R"(C:\IDE\bin\KALN.conf)"},
        ConfigPathCase{"any_four_characters", R"(C:\IDE\bin\kaln.com)", R"(C:\IDE\bin\kaln.conf)"},
        ConfigPathCase{"no_extension", R"(C:\IDE\bin\kalnexe1)", R"(C:\IDE\bin\kaln.conf)"}),
    [](const testing::TestParamInfo<ConfigPathCase>& info) { return info.param.name; });

TEST(CompilerConfigPath, ConfOptionComesFirst) {
    LauncherState state;
    state.exePath = const_cast<char*>(R"(C:\IDE\bin\kaln.exe)");
    // The path is duplicated on the heap because configPath is released with free. Being already
    // set, it wins over the name derived from the executable, and it stays relative.
    state.configPath = strdup(R"(my\x.conf)");
    EXPECT_STREQ(compilerConfigPath(state), R"(my\x.conf)");
    free(state.configPath);
}

TEST(ArgumentLog, ListsEveryPresentArgumentAsReceived) {
    std::string path = freshTestDirectory() + "\\log.txt";
    // Binary mode keeps the line feeds as written; text mode on Windows would put a carriage
    // return before each.
    FILE* log = fopen(path.c_str(), "wb");
    ASSERT_TRUE(log);
    // The null at index 2 is left out but still counted, so the log goes from arg[1] to arg[3]. An
    // empty argument is present and appears as <>. The array has no closing null, so the count of
    // 5 is the only bound.
    char* argv[] = {const_cast<char*>("kaln"), const_cast<char*>(""), nullptr,
                    const_cast<char*>("A b.java"), const_cast<char*>("\xe9")};
    writeArgumentLog(log, 5, argv);
    // Closing writes out what the stream still buffers; the file has to be complete before it is
    // read back.
    fclose(log);
    EXPECT_EQ(readFile(path), "New Kaln run:\n"
                              "------------\n"
                              "arg[0] = <kaln>\n"
                              "arg[1] = <>\n"
                              "arg[3] = <A b.java>\n"
                              "arg[4] = <\xe9>\n");
}

} // namespace
