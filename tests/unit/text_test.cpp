/*
 * Checks the helpers for C strings on ordinary, empty and absent (null) texts, and with them who
 * owns a result. Helpers that return a new text have it copied and freed by take; those that edit
 * in place must hand back the pointer they were given, which the test then frees. Results of
 * concatScratch and intToText live in shared storage: they are compared at once or watched as a
 * later call overwrites them, and are not freed.
 */
#include "text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Takes ownership of a new text and returns it as a std::string, or "<none>".
std::string take(char* t) {
    // Keeps an absent result apart from an empty one: trimming null gives null, while copyPrefix
    // turns null into an empty text.
    if (!t)
        return "<none>";
    std::string s = t;
    free(t);
    return s;
}

struct ConcatCase {
    const char* name;
    const char* parts[5];
    const char* expected;
};

class ConcatStrings : public testing::TestWithParam<ConcatCase> {};

TEST_P(ConcatStrings, JoinsPresentTextsInOrder) {
    const ConcatCase& c = GetParam();
    EXPECT_EQ(take(concatStrings(c.parts[0], c.parts[1], c.parts[2], c.parts[3], c.parts[4])),
              c.expected);
    // The scratch variant must agree with the allocating one, but its result is not passed to
    // take: the buffer is not the caller's to free.
    EXPECT_STREQ(concatScratch(c.parts[0], c.parts[1], c.parts[2], c.parts[3], c.parts[4]),
                 c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConcatStrings,
    testing::Values(ConcatCase{"all_absent", {nullptr, nullptr, nullptr, nullptr, nullptr}, ""},
                    ConcatCase{"first_absent", {nullptr, "=", nullptr, nullptr, nullptr}, "="},
                    ConcatCase{"five", {"a", "b", "c", "d", "e"}, "abcde"},
                    ConcatCase{"gaps", {"C:", nullptr, "\\", nullptr, "x"}, R"(C:\x)"},
                    ConcatCase{"empties", {"", "", "", "", ""}, ""}),
    [](const testing::TestParamInfo<ConcatCase>& info) { return info.param.name; });

struct TrimCase {
    const char* name;
    const char* input;
    const char* expected;
};

class TrimCharacters : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimCharacters, RemovesBlanksAtBothEnds) {
    EXPECT_EQ(take(trimCharacters(GetParam().input, lineBlanks)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimCharacters,
    testing::Values(TrimCase{"none", nullptr, "<none>"}, TrimCase{"empty", "", ""},
                    TrimCase{"only_blanks", " \t\r\n ", ""},
                    TrimCase{"both_ends", "\t a b \r\n", "a b"},
                    TrimCase{"inner_kept", "a \t b", "a \t b"}, TrimCase{"single", " x", "x"}),
    [](const testing::TestParamInfo<TrimCase>& info) { return info.param.name; });

// The count is an upper limit: asking for 5 characters of "ab" gives both and no more.
TEST(CopyPrefix, TakesAtMostTheTextsLength) {
    EXPECT_EQ(take(copyPrefix("abcdef", 3)), "abc");
    EXPECT_EQ(take(copyPrefix("ab", 5)), "ab");
    EXPECT_EQ(take(copyPrefix(nullptr, 4)), "");
    EXPECT_EQ(take(copyPrefix("abc", 0)), "");
}

TEST(AssignString, FreesTheOldTextAndStoresTheNew) {
    char* slot = concatStrings("old");
    EXPECT_STREQ(assignString(&slot, concatStrings("new")), "new");
    EXPECT_STREQ(slot, "new");
    assignString(&slot, nullptr);
    EXPECT_EQ(slot, nullptr);
}

struct EndsCase {
    const char* name;
    const char* text;
    char c;
    bool expected;
};

class EndsWithChar : public testing::TestWithParam<EndsCase> {};

TEST_P(EndsWithChar, LooksAtTheLastCharacter) {
    EXPECT_EQ(endsWithChar(GetParam().text, GetParam().c), GetParam().expected);
}

// For an empty or absent text the character looked at counts as the terminator, so '\0' matches
// and a backslash does not. A caller can test a path's end without checking for null first.
INSTANTIATE_TEST_SUITE_P(Cases, EndsWithChar,
                         testing::Values(EndsCase{"empty_backslash", "", '\\', false},
                                         EndsCase{"empty_terminator", "", '\0', true},
                                         EndsCase{"none_terminator", nullptr, '\0', true},
                                         EndsCase{"none_backslash", nullptr, '\\', false},
                                         EndsCase{"match", R"(C:\)", '\\', true},
                                         EndsCase{"no_match", "C:", '\\', false}),
                         [](const testing::TestParamInfo<EndsCase>& info) {
                             return info.param.name;
                         });

struct StripCase {
    const char* name;
    const char* input;
    const char* expected;
};

class StripTrailingChar : public testing::TestWithParam<StripCase> {};

TEST_P(StripTrailingChar, RemovesEveryTrailingOccurrence) {
    char* t = concatStrings(GetParam().input);
    // The text is shortened in place and the same pointer comes back, so t is still the block to
    // free.
    EXPECT_EQ(stripTrailingChar(t, '\\'), t);
    EXPECT_STREQ(t, GetParam().expected);
    free(t);
}

INSTANTIATE_TEST_SUITE_P(Cases, StripTrailingChar,
                         testing::Values(StripCase{"three", R"(C:\jdk\\\)", R"(C:\jdk)"},
                                         StripCase{"only_backslashes", R"(\\\)", ""},
                                         StripCase{"none_trailing", R"(C:\jdk)", R"(C:\jdk)"},
                                         StripCase{"empty", "", ""}),
                         [](const testing::TestParamInfo<StripCase>& info) {
                             return info.param.name;
                         });

TEST(StripTrailingChar, LeavesNoneAlone) {
    EXPECT_EQ(stripTrailingChar(nullptr, '\\'), nullptr);
}

TEST(ReplaceChar, ReplacesEveryOccurrenceInPlaceOrInACopy) {
    char* t = concatStrings("a/b/c");
    EXPECT_EQ(replaceCharInPlace(t, '/', '\\'), t);
    EXPECT_STREQ(t, R"(a\b\c)");
    free(t);
    EXPECT_EQ(replaceCharInPlace(nullptr, 'a', 'b'), nullptr);
    EXPECT_EQ(take(copyReplacingChar("x.y.z", '.', '/')), "x/y/z");
    EXPECT_EQ(take(copyReplacingChar(nullptr, '.', '/')), "<none>");
}

TEST(IntToText, WritesDecimalIntoOneSharedBuffer) {
    const char* first = intToText(42);
    EXPECT_STREQ(first, "42");
    // INT_MIN is built by subtraction because 2147483648 does not fit an int. Its text, 11
    // characters and a terminator, is the longest the buffer has to hold.
    const char* second = intToText(-2147483647 - 1);
    // Equal pointers mean that the first result now reads as the second number; a caller that
    // needs both must copy the first.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "-2147483648");
    EXPECT_STREQ(intToText(0), "0");
}

TEST(ScratchText, IsReplacedByTheNextScratchCall) {
    const char* scratch = concatScratch("a", "b");
    EXPECT_STREQ(scratch, "ab");
    // An argument may be the old scratch text itself.
    EXPECT_STREQ(concatScratch(scratch, "c"), "abc");
    // The result is ignored. Whatever that call does, concatScratch without arguments must
    // afterwards give an empty text and not a leftover.
    javaHomeValid(R"(Z:\no\such\dir)");
    EXPECT_STREQ(concatScratch(), "");
}

TEST(IsNullOrEmpty, TreatsAbsentAndEmptyAlike) {
    EXPECT_TRUE(isNullOrEmpty(nullptr));
    EXPECT_TRUE(isNullOrEmpty(""));
    EXPECT_FALSE(isNullOrEmpty(" "));
}

TEST(CaseRules, FoldOnlyAsciiLetters) {
    // The byte C4 is a capital letter in Windows-1252 and E4 its small form; neither is folded, so
    // the two count as different below.
    EXPECT_EQ(take(copyLowerCase("TAVI\xC4.EXE")), "tavi\xC4.exe");
    EXPECT_TRUE(startsWithIgnoreCase("--SetJavaHome=x", "--setjavahome="));
    EXPECT_FALSE(startsWithIgnoreCase("--set", "--setjavahome="));
    EXPECT_TRUE(equalsIgnoreCase("AddVMOption", "addvmoption"));
    // Whole texts are compared: the extra s makes them differ, where startsWithIgnoreCase would
    // accept the longer one.
    EXPECT_FALSE(equalsIgnoreCase("AddVMOptions", "addvmoption"));
    EXPECT_FALSE(equalsIgnoreCase("\xC4", "\xE4"));
}

} // namespace
