// The command lines of the restart and the update process, and the DDE
// command text: quoting, lengths and the file type command.
#include "command_lines.h"
#include "dde_command.h"
#include "file_types.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Copies the text before releasing it, so the functions passed through here must return memory
// that free accepts, and the caller must not use the pointer again.
std::string taken(char* text) {
    std::string copy = textOrNone(text);
    free(text);
    return copy;
}

struct QuoteCase {
    // Becomes part of the generated test name, so it has to be unique within its table and hold
    // only letters, digits and underscores. The other case tables follow the same rule.
    const char* name;
    std::string argument;
    std::string quoted;
};

const std::vector<QuoteCase> quoteCases = {
    {"plain", "Hello.java", "Hello.java"},
    {"empty", "", R"("")"},
    {"blank", "My File.java", R"("My File.java")"},
    {"tab", "a\tb", "\"a\tb\""},
    {"quote", R"(say "hi")", R"("say \"hi\"")"},
    {"backslashes_stay_without_quotes", R"(C:\dir\sub\)", R"(C:\dir\sub\)"},
    {"trailing_backslash_inside_quotes", R"(C:\My Dir\)", R"("C:\My Dir\\")"},
    {"backslashes_before_a_quote", R"(a\\"b)", R"("a\\\\\"b")"},
    {"only_a_quote", R"(")", R"("\"")"},
    {"looks_like_an_option", "-J-Xmx1g x", R"("-J-Xmx1g x")"},
    {"percent_and_bytes_above_127", "50% \xe9t\xe9", "\"50% \xe9t\xe9\""},
};

class QuoteArgument : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteArgument, FollowsTheRunTimeSplittingRules) {
    EXPECT_EQ(taken(quoteArgument(GetParam().argument.c_str())), GetParam().quoted);
}

// The prefix registers these tests as Cases/QuoteArgument, which lets the plain TEST below use the
// same suite name without a clash.
INSTANTIATE_TEST_SUITE_P(Cases, QuoteArgument, testing::ValuesIn(quoteCases),
                         [](const testing::TestParamInfo<QuoteCase>& info) {
                             return info.param.name;
                         });

// A started program reports what it received: every argument arrives as it
// was, as one argument.
TEST(QuoteArgument, RoundTripsThroughARealProcess) {
    ProgramRun run;
    run.program = binDirectory() + "\\winprobe.exe";
    run.commandLine = "winprobe args";
    std::vector<std::string> expected;
    for (const QuoteCase& c : quoteCases) {
        // One blank separates the arguments, so the empty one survives only because it is written
        // as a pair of quotes.
        run.commandLine += " " + taken(quoteArgument(c.argument.c_str()));
        expected.push_back(c.argument);
    }
    // Comparing whole vectors also catches a wrong count or order, as when one argument is split
    // in two or two are merged.
    EXPECT_EQ(probeReport(runProgram(run)).values("arg"), expected);
}

TEST(UpdateCommandLine, QuotesTheExecutableAndEveryArgument) {
    // The casts only satisfy the char* parameter type. Writing to a string literal is undefined,
    // so updateCommandLine must leave its arguments unchanged.
    char* argv[] = {const_cast<char*>(R"(C:\IDE\bin\taviw.exe)"), const_cast<char*>("Hello.java"),
                    const_cast<char*>(""), const_cast<char*>("My File.java")};
    // The executable is quoted even though its path has no blank, while Hello.java stays bare. The
    // update options follow the user's arguments.
    EXPECT_EQ(taken(updateCommandLine(4, argv, "ferrant/update/Installer")),
              R"("C:\IDE\bin\taviw.exe" Hello.java "" "My File.java" -update )"
              "--SetMainClass=ferrant/update/Installer");
    // The same array with a count of 1 yields no file arguments: the count sets the end, and the
    // array has no null entry to stop at.
    EXPECT_EQ(taken(updateCommandLine(1, argv, "u/U")),
              R"("C:\IDE\bin\taviw.exe" -update --SetMainClass=u/U)");
}

// The update main class comes from the configuration or the command line:
// whatever it holds, it stays the value of one option.
TEST(UpdateCommandLine, QuotesTheUpdateMainClass) {
    char* argv[] = {const_cast<char*>(R"(C:\IDE\bin\taviw.exe)")};
    // The quotes enclose the option name as well as its value, so the blank cannot start a
    // separate -J argument.
    EXPECT_EQ(taken(updateCommandLine(1, argv, "u/U -J-agentpath:x.dll")),
              R"("C:\IDE\bin\taviw.exe" -update "--SetMainClass=u/U -J-agentpath:x.dll")");
    // Both quotes inside the value are escaped. The last one gives \" and is then followed by the
    // real closing quote.
    EXPECT_EQ(taken(updateCommandLine(1, argv, R"(u/U" -J-Dx=1 ")")),
              R"("C:\IDE\bin\taviw.exe" -update "--SetMainClass=u/U\" -J-Dx=1 \"")");
}

struct RestartCase {
    const char* name;
    // Null means that no -startingcwd entry is added, as in the case "none", which expects three
    // entries instead of four.
    const char* startingDir;
    std::vector<std::string> entries;
};

class RestartArguments : public testing::TestWithParam<RestartCase> {};

TEST_P(RestartArguments, KeepEntryZeroPassTheStartingDirectoryAndQuoteTheRest) {
    // Entry 0 already carries its own quotes and must come through verbatim; quoting it again
    // would escape them. The null at the end marks the length, as no count is passed.
    char* saved[] = {const_cast<char*>(R"("C:\IDE\bin\tavi.exe")"), const_cast<char*>("a b"),
                     const_cast<char*>("c"), nullptr};
    char** quoted = restartArguments(saved, GetParam().startingDir);
    std::vector<std::string> entries;
    // The result must end with a null entry too. The strings are copied here because
    // freeArgumentVector releases the vector before the comparison.
    for (char** entry = quoted; *entry; ++entry)
        entries.push_back(*entry);
    freeArgumentVector(quoted);
    EXPECT_EQ(entries, GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestartArguments,
    testing::Values(
        RestartCase{"plain_directory",
                    R"(C:\work)",
                    {R"("C:\IDE\bin\tavi.exe")", R"(-startingcwd:C:\work)", R"("a b")", "c"}},
        RestartCase{"directory_with_blanks",
                    R"(C:\My Work)",
                    {R"("C:\IDE\bin\tavi.exe")", R"("-startingcwd:C:\My Work")", R"("a b")", "c"}},
        RestartCase{
            "share_with_blank_and_trailing_backslash",
            R"(\\srv\a share\)",
            {R"("C:\IDE\bin\tavi.exe")", R"("-startingcwd:\\srv\a share\\")", R"("a b")", "c"}},
        RestartCase{"none", nullptr, {R"("C:\IDE\bin\tavi.exe")", R"("a b")", "c"}}),
    [](const testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

// The command's length is found within the block: another process may have
// left no terminator in it.
struct CommandCase {
    const char* name;
    std::string block;
    // False means that takeCommand returns null; the expected command is then not looked at.
    bool taken;
    std::string command;
};

class DdeCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(DdeCommand, IsReadWithinItsBlock) {
    const CommandCase& c = GetParam();
    // The vector holds exactly the bytes of the case. Passing the string's own buffer would hide a
    // read past the end, because std::string keeps a terminator after its last character.
    std::vector<char> block(c.block.begin(), c.block.end());
    char* command = takeCommand(block.data(), block.size());
    EXPECT_EQ(command != nullptr, c.taken);
    if (command) {
        EXPECT_EQ(std::string(command), c.command);
    }
    free(command);
}

// The explicit length 14 keeps the bytes after the embedded terminator: 9 for the command, 1 for
// the terminator and 4 for junk. An empty block still yields an empty command, not null. The limit
// is exclusive: commandLimit - 1 characters are taken and commandLimit are refused, with or
// without a terminator.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdeCommand,
    testing::Values(
        CommandCase{"terminated", std::string("Open(\"x\")\0junk", 14), true, "Open(\"x\")"},
        CommandCase{"no_terminator", "Open(\"x\")", true, "Open(\"x\")"},
        CommandCase{"empty_block", "", true, ""},
        // Once the limit of older launchers.
        CommandCase{"520_characters", std::string(520, 'c') + '\0', true, std::string(520, 'c')},
        // The longest path of the system, each unit three bytes in UTF-8.
        CommandCase{"longest_path", "Open(\"" + std::string(longestPathBytes, 'p') + "\")", true,
                    "Open(\"" + std::string(longestPathBytes, 'p') + "\")"},
        CommandCase{"one_below_the_limit", std::string(commandLimit - 1, 'c') + '\0', true,
                    std::string(commandLimit - 1, 'c')},
        CommandCase{"at_the_limit_refused", std::string(commandLimit, 'c') + '\0', false, ""},
        CommandCase{"at_the_limit_without_terminator_refused", std::string(commandLimit, 'c'),
                    false, ""},
        CommandCase{"large_block_short_command", "ab" + std::string(4000, '\0'), true, "ab"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST(DdeCommand, OpenCommandOfAFullPath) {
    const char* path = R"(C:\work\a.java)";
    std::vector<char> block(openCommandSize(path));
    // The block must be sized by openCommandSize for the same path, since writeOpenCommand is
    // given no length.
    writeOpenCommand(block.data(), path);
    EXPECT_EQ(std::string(block.data()), R"(Open("C:\work\a.java"))");
    // For this path of 14 characters the block has 30 bytes; the text takes 22 and its terminator
    // one more.
    EXPECT_EQ(block.size(), strlen(path) + 16);
}

// Which launches hand their files over: only names a Windows file can have,
// and only file arguments count (options and emptied launcher options are
// never sent).
struct HandOverCase {
    const char* name;
    std::vector<std::string> args; // after the executable
    bool handsOver;
};

class HandOverNames : public testing::TestWithParam<HandOverCase> {};

TEST_P(HandOverNames, OnlyNamesWithoutQuotesOrControlCharacters) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), R"(C:\IDE\bin\tavi.exe)");
    std::vector<char*> argv;
    // These pointers refer into the strings of args, so args must not change after this loop.
    // Taking the address of element 0 is valid for an empty string as well, where it is the
    // terminator.
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    EXPECT_EQ(canHandOverAll(int(argv.size()), argv.data()), GetParam().handsOver);
}

// A quote would end the name inside Open("...") early, and the rest could be read as a second
// command. One refused name refuses the whole launch. Control characters are tested at both ends,
// 0x01 and 0x1f, while 0x7f and bytes above 127 pass; the latter are negative where char is
// signed, so a plain comparison with a blank would refuse them.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandOverNames,
    testing::Values(HandOverCase{"plain_names", {"a.java", R"(C:\My Dir\b.java)"}, true},
                    HandOverCase{
                        "blank_bytes_above_127_and_del", {"\xe9t\xe9 1.java", "d\x7f.java"}, true},
                    HandOverCase{"no_arguments", {}, true},
                    HandOverCase{"quote", {"a.java", "x\") Exec(\"calc"}, false},
                    HandOverCase{"lone_quote_at_the_end", {"b.java\""}, false},
                    HandOverCase{"line_feed", {"a\nb.java"}, false},
                    HandOverCase{"first_control_character", {"\x01.java"}, false},
                    HandOverCase{"last_control_character", {"b\x1f.java"}, false},
                    // Options are passed on as they are, never handed over.
                    HandOverCase{"quoted_option", {"-J-Dx=\"1\"", "a.java"}, true},
                    HandOverCase{"emptied_launcher_option", {"", "a.java"}, true}),
    [](const testing::TestParamInfo<HandOverCase>& info) { return info.param.name; });

struct LauncherPathCase {
    const char* name;
    const char* exePath;
    const char* windowed;
};

class WindowedLauncherPath : public testing::TestWithParam<LauncherPathCase> {};

TEST_P(WindowedLauncherPath, NamesTheWindowedLauncherBeside) {
    EXPECT_EQ(taken(windowedLauncherPath(GetParam().exePath)), GetParam().windowed);
}

// The ending is recognised in either case, so TAVIW.EXE gets no second w. TAVI.EXE becomes
// TAVIw.exe, as the new ending is written in lower case. A path too short to hold the ending comes
// back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowedLauncherPath,
    testing::Values(
        LauncherPathCase{"console", R"(C:\IDE\bin\tavi.exe)", R"(C:\IDE\bin\taviw.exe)"},
        LauncherPathCase{"windowed", R"(C:\IDE\bin\taviw.exe)", R"(C:\IDE\bin\taviw.exe)"},
        LauncherPathCase{"windowed_upper", R"(C:\IDE\BIN\TAVIW.EXE)", R"(C:\IDE\BIN\TAVIW.EXE)"},
        LauncherPathCase{"console_upper", R"(C:\IDE\bin\TAVI.EXE)", R"(C:\IDE\bin\TAVIw.exe)"},
        LauncherPathCase{"short", "a.ex", "a.ex"}),
    [](const testing::TestParamInfo<LauncherPathCase>& info) { return info.param.name; });

TEST(FileTypeOpenCommand, QuotesTheLauncherAndTheFile) {
    // The console launcher goes in and the windowed one comes out. The shell replaces %1 with the
    // file's path, and the quotes around it keep a path with blanks as one argument.
    EXPECT_EQ(taken(fileTypeOpenCommand(R"(C:\IDE\bin\tavi.exe)")),
              R"("C:\IDE\bin\taviw.exe" "%1")");
}

} // namespace
