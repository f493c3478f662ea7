// A command from a launcher of another code page, in this process's code
// page (1252 in the unit tests' prefix): exact, or none at all.
#include "dde_code_page.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct Conversion {
    const char* name;
    UINT from;
    std::string command;
    bool converts;
    std::string expected;
};

void PrintTo(const Conversion& c, std::ostream* os) {
    *os << c.name;
}

class CommandInOwnCodePage : public testing::TestWithParam<Conversion> {
  protected:
    void SetUp() override { ASSERT_EQ(GetACP(), 1252u) << "these cases are written for 1252"; }
};

TEST_P(CommandInOwnCodePage, IsExactOrNone) {
    const Conversion& c = GetParam();
    char* own = commandInOwnCodePage(c.command.c_str(), c.from);
    if (c.converts) {
        ASSERT_TRUE(own);
        EXPECT_EQ(std::string(own), c.expected);
    } else {
        EXPECT_FALSE(own) << "became " << textOrNone(own);
    }
    free(own);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandInOwnCodePage,
    testing::Values(
        // A client that names no code page, or this one: its bytes as they came.
        Conversion{"no_code_page", 0, "Open(\"\xC3(\")", true, "Open(\"\xC3(\")"},
        Conversion{"same_code_page", 1252, "Open(\"\xE9\")", true, "Open(\"\xE9\")"},
        Conversion{"utf8_with_an_exact_form", CP_UTF8, "Open(\"\xC3\xA9\xE2\x82\xAC\")", true,
                   "Open(\"\xE9\x80\")"},
        // U+0101 would best-fit to 'a': another file.
        Conversion{"utf8_that_would_best_fit", CP_UTF8, "Open(\"\xC4\x81.java\")", false, ""},
        Conversion{"utf8_of_another_script", CP_UTF8, "Open(\"\xE6\x97\xA5\")", false, ""},
        Conversion{"invalid_utf8", CP_UTF8, "Open(\"\xC3(\")", false, ""},
        // A lone lead byte of 932 would become a '?' that 1252 holds.
        Conversion{"lone_lead_byte_of_932", 932, "Open(\"a\x93", false, ""}),
    [](const testing::TestParamInfo<Conversion>& info) { return info.param.name; });

TEST(TakesTextsOf, OnlyCodePagesWhoseEveryTextHasAnExactFormHere) {
    ASSERT_EQ(GetACP(), 1252u);
    EXPECT_TRUE(takesTextsOf(0));
    EXPECT_TRUE(takesTextsOf(1252));
    EXPECT_FALSE(takesTextsOf(CP_UTF8));
    EXPECT_FALSE(takesTextsOf(932));
    EXPECT_FALSE(takesTextsOf(1251));
}

} // namespace
