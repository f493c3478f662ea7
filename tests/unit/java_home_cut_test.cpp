/*
 * Runs cutJavaExeSuffix over a table of paths and compares what is left with the expected text.
 * The function shortens its argument in place, so the one test body first copies the row's literal
 * into a writable local array and then looks at that same array. Rows whose text does not end in
 * the exact backslash suffix, in lower case, expect it back unchanged.
 */
#include "java_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace {

struct CutCase {
    const char* name;
    const char* entry;
    const char* expected;
};

// GoogleTest finds this through the argument's namespace and shows the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}

class CutJavaExeSuffix : public testing::TestWithParam<CutCase> {};

TEST_P(CutJavaExeSuffix, LeavesTheSdkDirectory) {
    // Each entry must fit here together with its NUL, because strcpy does not check the length.
    char entry[260];
    strcpy(entry, GetParam().entry);
    cutJavaExeSuffix(entry);
    EXPECT_STREQ(entry, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CutJavaExeSuffix,
    testing::Values(
        CutCase{"sdk_java", R"(C:\jdk\bin\java.exe)", R"(C:\jdk)"},
        CutCase{"sdk_runtime_java", R"(C:\jdk\jre\bin\java.exe)", R"(C:\jdk)"},
        CutCase{"stand_alone_runtime", R"(C:\jre\bin\java.exe)", "C:"},
        CutCase{"runtime_suffix_alone", R"(\jre\bin\java.exe)", ""},
        CutCase{"sdk_suffix_alone", R"(\bin\java.exe)", ""},
        CutCase{"directory", R"(C:\jdk)", R"(C:\jdk)"},
        CutCase{"trailing_backslash_kept", R"(C:\jdk\)", R"(C:\jdk\)"},
        CutCase{"upper_case", R"(C:\jdk\BIN\JAVA.EXE)", R"(C:\jdk\BIN\JAVA.EXE)"},
        CutCase{"empty", "", ""},
        CutCase{"mixed_case_runtime", R"(C:\jdk\Jre\bin\java.exe)", R"(C:\jdk\Jre)"},
        CutCase{"no_leading_backslash", "bin\\java.exe", "bin\\java.exe"},
        CutCase{"suffix_not_at_end", R"(C:\jdk\bin\java.exe.old)", R"(C:\jdk\bin\java.exe.old)"},
        CutCase{"slashes_are_not_backslashes", "C:/jdk/bin/java.exe", "C:/jdk/bin/java.exe"},
        CutCase{"other_program", R"(C:\jdk\bin\javaw.exe)", R"(C:\jdk\bin\javaw.exe)"},
        // Only the first occurrence of each suffix counts: when it does not
        // end the text, a later one at the end is not cut either.
        CutCase{"runtime_suffix_twice", R"(C:\a\jre\bin\java.exe\b\jre\bin\java.exe)",
                R"(C:\a\jre\bin\java.exe\b\jre\bin\java.exe)"},
        CutCase{"sdk_suffix_twice", R"(C:\a\bin\java.exe\b\bin\java.exe)",
                R"(C:\a\bin\java.exe\b\bin\java.exe)"},
        // The runtime suffix is tried first and cuts the most.
        CutCase{"runtime_before_sdk", R"(C:\jre\jre\bin\java.exe)", R"(C:\jre)"}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

} // namespace
