// Texts in a double-byte ANSI code page (932's lead bytes): the second byte of
// a character such as 表 (95 5C), ソ (83 5C), 予 (97 5C) or ア (83 41) is never
// taken for a '\' or a letter, and the same texts read byte by byte (a
// single-byte code page) keep their old meaning.
#include "ansi_text.h"
#include "command_lines.h"
#include "compiler.h"
#include "directives.h"
#include "java_home.h"
#include "launch_config.h"
#include "launcher.h"
#include "test_support.h"
#include "text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Pairs of a first and a last lead byte, both included: 81 to 9F and E0 to FC. The rest of the
// array is zero, which ends the list.
const unsigned char leadBytes932[leadByteRangeBytes] = {0x81, 0x9f, 0xe0, 0xfc};

// These strings must stay above the tables that are built from them: objects at namespace scope in
// one file are initialized in the order of their definitions.
const std::string hyo = "\x95\\";  // 表
const std::string so = "\x83\\";   // ソ
const std::string yo = "\x97\\";   // 予
// Both bytes are written as escapes because a plain 'A' after \x83 is a hex digit and would be
// read as part of that escape.
const std::string a = "\x83\x41";  // ア
const std::string di = "\x83\x61"; // ヂ: ア's second byte in lower case

// Takes over a text allocated with malloc: it is copied first and then freed, so the cases can
// return a plain std::string.
std::string taken(char* text) {
    std::string copy = textOrNone(text);
    free(text);
    return copy;
}

std::string shownBool(bool b) {
    return b ? "true" : "false";
}

// A call with its two expected results, one for each way of reading the bytes. The call is stored
// as a function because the lead bytes in force when it runs decide the result, and the table is
// built before a test has set them.
struct TextCase {
    const char* name;
    std::function<std::string()> run;
    std::string in932;
    std::string singleByte;
};

// Lets a failing test print the case's name instead of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

// Runs an edit on a writable copy. The terminator is added by hand, as the vector has none, and
// the result becomes a std::string before the buffer goes away.
std::string inPlace(char* (*edit)(char*, char), const std::string& t, char c) {
    std::vector<char> copy(t.begin(), t.end());
    copy.push_back('\0');
    return edit(copy.data(), c);
}

// The state holds a pointer to the directory and no copy, so the local string has to live until
// the list has been made.
std::string absoluteList(const std::string& exeDir, const char* list) {
    LauncherState state;
    std::string dir = exeDir;
    state.exeDir = &dir[0];
    return taken(absolutePathList(state, list));
}

// Goes through the directive as a configuration line would, so the change from '/' to '\' and the
// cut of trailing backslashes are both part of the result.
std::string javaHomeOf(const std::string& value) {
    LaunchConfig config;
    resetLaunchConfig(config);
    applyDirective(config, SetJavaHome, value.c_str());
    return textOrNone(config.javaHome);
}

// The suffix is cut inside the buffer, so the result is read from the buffer after the call.
std::string cut(const std::string& entry) {
    std::vector<char> copy(entry.begin(), entry.end());
    copy.push_back('\0');
    cutJavaExeSuffix(copy.data());
    return copy.data();
}

// In "C:\w\" + yo + "x" the last real backslash is byte 4, so the name starts at 5; read by bytes,
// yo's second byte at 6 is the last one and the name starts at 7. For the extension before hyo the
// dot belongs to the file name in 932, and ".b" with hyo is replaced; read by bytes a backslash
// follows the dot, so ".conf" is appended.
const std::vector<TextCase> textCases = {
    {"endsWithChar_a_final_hyo",
     [] { return shownBool(endsWithChar(("C:\\jdk" + hyo).c_str(), '\\')); }, "false", "true"},
    {"stripTrailingChar_keeps_hyo",
     [] { return inPlace(stripTrailingChar, "C:\\jdk" + hyo + "\\\\", '\\'); }, "C:\\jdk" + hyo,
     "C:\\jdk\x95"},
    {"copyReplacingChar_whole_characters",
     [] { return taken(copyReplacingChar(("C:\\" + so + "\\x").c_str(), '\\', '/')); },
     "C:/" + so + "/x", "C:/\x83//x"},
    {"copyLowerCase_leaves_second_bytes",
     [] { return taken(copyLowerCase(("X" + a + "Z").c_str())); }, "x" + a + "z", "x" + di + "z"},
    {"fileNameStart_after_the_last_real_backslash",
     [] { return std::to_string(fileNameStart(("C:\\w\\" + yo + "x").c_str())); }, "5", "7"},
    {"equalsIgnoreCase_other_character",
     [] { return shownBool(equalsIgnoreCase(a.c_str(), di.c_str())); }, "false", "true"},
    {"startsWithIgnoreCase_stops_inside_a_character",
     [] { return shownBool(startsWithIgnoreCase((hyo + "a").c_str(), "\x95")); }, "false", "true"},
    {"endsWithIgnoreCase_not_inside_a_character",
     [] { return shownBool(endsWithIgnoreCase("x\x83W.EXE", "w.exe")); }, "false", "true"},
    {"trimCharacters_second_byte_stays",
     [] { return taken(trimCharacters(("\\" + hyo + "\\").c_str(), "\\")); }, hyo, "\x95"},
    {"SetJavaHome_final_hyo", [] { return javaHomeOf("C:/java/jdk" + hyo); }, "C:\\java\\jdk" + hyo,
     "C:\\java\\jdk\x95"},
    {"SetJavaHome_real_trailing_backslash", [] { return javaHomeOf("C:\\jdk" + hyo + "\\"); },
     "C:\\jdk" + hyo, "C:\\jdk\x95"},
    {"cutJavaExeSuffix_not_inside_a_character",
     [] { return cut("C:\\jdk" + hyo + "bin\\java.exe"); }, "C:\\jdk" + hyo + "bin\\java.exe",
     "C:\\jdk\x95"},
    {"absolutePathList_exeDir_ending_in_hyo",
     [] { return absoluteList("C:\\my " + hyo, "lib.jar;\\t\\d.jar"); },
     "C:\\my " + hyo + "\\lib.jar;C:\\t\\d.jar", "C:\\my " + hyo + "lib.jar;C:\\t\\d.jar"},
    {"absolutePathList_share_named_with_so",
     [] { return absoluteList("\\\\" + so + "\\s\\bin", "\\lib\\a.jar"); },
     "\\\\" + so + "\\s\\lib\\a.jar", "\\\\" + so + "\\lib\\a.jar"},
    {"configPathForExecutable_extension_before_hyo",
     [] { return taken(configPathForExecutable(("C:\\d\\a.b" + hyo).c_str())); }, "C:\\d\\a.conf",
     "C:\\d\\a.b" + hyo + ".conf"},
    {"configPathForExecutable_second_byte_w",
     [] { return taken(configPathForExecutable("C:\\b\\\x83w.exe")); }, "C:\\b\\\x83w.conf",
     "C:\\b\\\x83.conf"},
};

class DoubleByteText : public testing::TestWithParam<TextCase> {
  protected:
    // The ranges are shared by the whole process, so they are taken back after each case, also
    // after a failed one; otherwise later tests would read their texts as 932.
    void TearDown() override { setLeadByteRanges(nullptr); }
};

TEST_P(DoubleByteText, ReadsWholeCharacters) {
    setLeadByteRanges(leadBytes932);
    EXPECT_EQ(GetParam().run(), GetParam().in932);
}

// With null no byte is a lead byte, and the same calls must then give the second result of each
// case.
TEST_P(DoubleByteText, ReadsBytesInASingleByteCodePage) {
    setLeadByteRanges(nullptr);
    EXPECT_EQ(GetParam().run(), GetParam().singleByte);
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleByteText, testing::ValuesIn(textCases),
                         [](const testing::TestParamInfo<TextCase>& info) {
                             return info.param.name;
                         });

struct QuoteCase {
    const char* name;
    std::string argument;
    std::string quoted;
};

// The run time splits by character: a '\' that ends a character is not
// doubled before the closing quote nor before a quote.
const std::vector<QuoteCase> quoteCases = {
    {"final_hyo", "C:\\work\\my " + hyo, "\"C:\\work\\my " + hyo + "\""},
    {"hyo_and_so_among_blanks", yo + " " + so, "\"" + yo + " " + so + "\""},
    {"hyo_then_a_real_backslash", "a " + hyo + "\\", "\"a " + hyo + "\\\\\""},
    {"hyo_before_a_quote", hyo + "\"", "\"" + hyo + "\\\"\""},
    {"no_blank_unquoted", "C:\\" + hyo + "\\" + so, "C:\\" + hyo + "\\" + so},
    {"lone_lead_byte_at_the_end", "a \x95", "\"a \x95\""},
    {"lead_byte_before_a_quote", "\x95\"", "\"\x95\\\"\""},
};

void PrintTo(const QuoteCase& c, std::ostream* out) {
    *out << c.name;
}

class DoubleByteQuoting : public testing::TestWithParam<QuoteCase> {
  protected:
    void TearDown() override { setLeadByteRanges(nullptr); }
};

// In "a " + hyo + "\" the last two bytes are both 5C, but one of them ends hyo. One real backslash
// stands before the closing quote and becomes two; counted by bytes there would be two, doubled to
// four.
TEST_P(DoubleByteQuoting, EscapesOnlyRealBackslashes) {
    setLeadByteRanges(leadBytes932);
    EXPECT_EQ(taken(quoteArgument(GetParam().argument.c_str())), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleByteQuoting, testing::ValuesIn(quoteCases),
                         [](const testing::TestParamInfo<QuoteCase>& info) {
                             return info.param.name;
                         });

// The starts serve three checks: the forward walk, the question whether a position begins a
// character, and the last character. The text must not be empty, as the last start is read without
// a check.
struct WalkCase {
    const char* name;
    std::string text;
    std::vector<size_t> starts; // where each character begins
};

// A byte below 0x40 after a lead byte (a blank, a quote, the terminator) is a
// character of its own, and so is a byte outside the lead ranges.
const std::vector<WalkCase> walkCases = {
    {"ascii", "ab", {0, 1}},
    {"pairs", hyo + so + "x", {0, 2, 4}},
    {"lead_then_blank", "\x95 \x95\"", {0, 1, 2, 3}},
    {"lone_lead_at_the_end", "x\x95", {0, 1}},
    {"not_a_lead_byte", "\xa0\\", {0, 1}},
};

TEST(DoubleByteWalk, StepsOverWholeCharacters) {
    setLeadByteRanges(leadBytes932);
    for (const WalkCase& c : walkCases) {
        std::vector<size_t> starts;
        // Ends at the terminator, which is why a lead byte at the very end must count as one byte:
        // a step of two would jump over the terminator.
        for (const char* p = c.text.c_str(); *p; p = nextCharacter(p))
            starts.push_back(size_t(p - c.text.c_str()));
        EXPECT_EQ(starts, c.starts) << c.name;
        // Goes one past the last byte on purpose: the terminator's position counts as a start too.
        for (size_t i = 0; i <= c.text.size(); ++i) {
            bool start = i == c.text.size() ||
                         std::find(c.starts.begin(), c.starts.end(), i) != c.starts.end();
            EXPECT_EQ(isCharacterStart(c.text.c_str(), i), start) << c.name << " at " << i;
        }
        EXPECT_EQ(size_t(lastCharacter(c.text.c_str()) - c.text.c_str()), c.starts.back())
            << c.name;
    }
    // The bytes are 5C, 95 5C, 5C, 83 5C, so the real backslashes are at 0 and 3. The forward
    // search starts at 1, on hyo's lead byte, and must pass its second byte at 2; the backward one
    // must not stop at 5, the end of so.
    const std::string t = "\\" + hyo + "\\" + so;
    EXPECT_EQ(findCharacter(t.c_str() + 1, '\\'), t.c_str() + 3);
    EXPECT_EQ(findLastCharacter(t.c_str(), '\\'), t.c_str() + 3);
    EXPECT_EQ(findCharacter(hyo.c_str(), '\\'), nullptr);
    // A plain TEST has no TearDown, so the ranges are taken back here. The checks above are all
    // EXPECT, which go on after a failure; an ASSERT would return before this line.
    setLeadByteRanges(nullptr);
}

TEST(DoubleByteWalk, TakesTheSystemsRangesUpToTheirEnd) {
    // 949's lead bytes, then a pair after the terminating zeros that must
    // not count.
    const unsigned char ranges[leadByteRangeBytes] = {0x81, 0xfe, 0, 0, 0x30, 0x39};
    setLeadByteRanges(ranges);
    // The arguments are chars, which are negative from 80 up where char is signed, so they have to
    // be compared as unsigned bytes to fall into the ranges.
    EXPECT_TRUE(isLeadByte('\x81'));
    EXPECT_TRUE(isLeadByte('\xfe'));
    EXPECT_FALSE(isLeadByte('\x80'));
    EXPECT_FALSE(isLeadByte('\xff'));
    // '5' is 0x35 and lies between 0x30 and 0x39, so it would count if the search went on past the
    // zeros.
    EXPECT_FALSE(isLeadByte('5'));
    // Six pairs of one byte each, with no zeros written after them: the last pair must still
    // count, and the search must end with the array.
    const unsigned char full[leadByteRangeBytes] = {0x81, 0x81, 0x82, 0x82, 0x83, 0x83,
                                                    0x84, 0x84, 0x85, 0x85, 0x86, 0x86};
    setLeadByteRanges(full);
    EXPECT_TRUE(isLeadByte('\x86'));
    EXPECT_FALSE(isLeadByte('\x87'));
    setLeadByteRanges(nullptr);
    // Null must drop the ranges set before, not add to them: 0x81 was a lead byte in both lists
    // above.
    EXPECT_FALSE(isLeadByte('\x81'));
}

} // namespace
