// The machine's Java homes: how each is judged, how versions compare, and
// which one is offered.
#include "architecture.h"
#include "installation.h"
#include "machine_java_homes.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------

struct VersionCase {
    const char* older;
    const char* newer;
};

// One suite serves all version pairs; the other tests named JavaVersionOrder stand on their own,
// since a TEST_P suite with no instance runs nothing.
class JavaVersionOrder : public testing::TestWithParam<VersionCase> {};

// Each pair is compared in both orders, so a comparison that gave one fixed sign would fail. Only
// the sign is checked; the size of the result carries no meaning here.
TEST_P(JavaVersionOrder, OlderComesBeforeNewerEitherWayRound) {
    const VersionCase& c = GetParam();
    EXPECT_LT(compareJavaVersions(c.older, c.newer), 0) << c.older << " < " << c.newer;
    EXPECT_GT(compareJavaVersions(c.newer, c.older), 0) << c.newer << " > " << c.older;
}

INSTANTIATE_TEST_SUITE_P(
    Versions, JavaVersionOrder,
    testing::Values(VersionCase{"1.8.0_301", "11.0.2"}, VersionCase{"11.0.2", "17"},
                    VersionCase{"17", "21.0.1"}, VersionCase{"1.8.0_301", "21.0.1"},
                    // Numbers, not characters: 9 before 10, 2 before 10.
                    VersionCase{"9", "10"}, VersionCase{"11.0.2", "11.0.10"},
                    VersionCase{"1.7.0_80", "1.8"}, VersionCase{"17", "17.0.1"},
                    VersionCase{"1.8.0_292", "1.8.0_301"},
                    // Temurin 8 names itself 8.0.392, the JavaSoft keys 1.8.0_401.
                    VersionCase{"8.0.392.8", "1.8.0_401"},
                    // The installers' key names: Zulu's, Temurin's four numbers.
                    VersionCase{"zulu-11", "zulu-17"}, VersionCase{"11.0.2.9", "17.0.1.12"},
                    VersionCase{"", "1.8"},
                    VersionCase{"99999999999999999999998", "99999999999999999999999.1"}));

// The leading 1. of the old numbering and a prefix such as zulu- carry no weight, so these pairs
// give exactly 0. Two empty versions tie as well.
TEST(JavaVersionOrder, SameVersionsInAnotherSpellingAreEqual) {
    EXPECT_EQ(compareJavaVersions("1.8", "8"), 0);
    EXPECT_EQ(compareJavaVersions("17.0.1", "17.0.1"), 0);
    EXPECT_EQ(compareJavaVersions("zulu-17", "17"), 0);
    EXPECT_EQ(compareJavaVersions("", ""), 0);
}

// ---------------------------------------------------------------------------

struct Listed {
    // The text JAVA_HOME here gives a candidate priority over version; the registry keys and PATH
    // are ranked by version.
    const char* source;
    const char* version;
    // When false, the test gives the candidate a rejection text before it asks for the best.
    bool counts;
};

struct BestCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within the suite.
    const char* name;
    std::vector<Listed> candidates;
    // Zero-based position in candidates, in the order they were added; -1 when no candidate
    // counts.
    int32_t best;
};

// GoogleTest finds this overload by the argument's type and prints the case name when a test
// fails; without it the struct would be shown as raw bytes.
void PrintTo(const BestCase& c, std::ostream* out) {
    *out << c.name;
}

class BestJavaHome : public testing::TestWithParam<BestCase> {};

TEST_P(BestJavaHome, IsJavaHomeFirstThenTheNewestThatCounts) {
    const BestCase& c = GetParam();
    JavaHomeCandidates list;
    for (const Listed& listed : c.candidates) {
        // The path is the same for every candidate, so the choice can rest only on source, version
        // and rejection.
        JavaHomeCandidate& candidate =
            addJavaHomeCandidate(list, "C:\\home", listed.source, listed.version);
        // A rejection text is what rules a candidate out. The ones that count keep what
        // addJavaHomeCandidate left there.
        if (!listed.counts)
            candidate.rejection = _strdup("no VM library");
    }
    EXPECT_EQ(bestJavaHomeCandidate(list), c.best);
    freeJavaHomeCandidates(list);
}

// In newest_when_java_home_fails the rejected JAVA_HOME drops out despite its 22, and of 11.0.2,
// 21.0.1 and 17 the second is newest, which is index 2 of the whole list, rejected entries
// included. Equal versions keep the earlier candidate, and an unknown version loses to a known one
// even when listed first.
INSTANTIATE_TEST_SUITE_P(
    Lists, BestJavaHome,
    testing::Values(
        BestCase{"none", {}, -1},
        BestCase{"none_counts", {{"JAVA_HOME", "21", false}, {"PATH", "17", false}}, -1},
        BestCase{"java_home_though_older",
                 {{"HKLM\\a", "21.0.1", true}, {"JAVA_HOME", "1.8.0_301", true}},
                 1},
        BestCase{"newest_when_java_home_fails",
                 {{"JAVA_HOME", "22", false},
                  {"HKLM\\a", "11.0.2", true},
                  {"HKLM\\b", "21.0.1", true},
                  {"HKLM\\c", "17", true}},
                 2},
        BestCase{"newest_that_counts",
                 {{"HKLM\\a", "21.0.1", false}, {"HKLM\\b", "1.8.0_301", true}},
                 1},
        BestCase{"first_of_equals", {{"HKLM\\a", "17", true}, {"PATH", "17", true}}, 0},
        BestCase{"known_before_unknown", {{"PATH", "", true}, {"HKLM\\a", "1.8", true}}, 1}),
    [](const testing::TestParamInfo<BestCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------

// A VM library of the machine type the launcher cannot load: the headers'
// bytes up to the machine type are all the check reads.
std::string peImageOf(uint16_t machine) {
    std::string image(0x40, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    // The four bytes at 0x3c give the offset of the PE header, low byte first. The other three
    // stay zero, so the header starts at 0x40, directly after these 64 bytes.
    image[0x3c] = 0x40;
    // The explicit length keeps the two zero bytes; built from the literal alone, the string would
    // end after "PE".
    image += std::string("PE\0\0", 4);
    // The machine type is stored low byte first, so 0x1234 would be written as 0x34, 0x12.
    image += char(machine & 0xff);
    image += char(machine >> 8);
    image += std::string(64, '\0');
    return image;
}

uint16_t otherMachine() {
    // The result differs from the launcher's own machine type in either build, so the same cases
    // run in both.
    return launcherArchitecture.machine == machineAmd64 ? machineI386 : machineAmd64;
}

struct RejectionCase {
    const char* name;
    bool j2se;
    bool jdk9;
    // Used only when j2se or jdk9 is set; otherwise no fixture SDK is made and this text goes
    // nowhere.
    const char* jvmCfg;
    std::vector<std::pair<std::string, std::string>> files; // below the home, then written
    std::vector<std::string> removed;                       // below the home
    const char* rejection;                                  // "{home}" is the home; none: it counts
};

void PrintTo(const RejectionCase& c, std::ostream* out) {
    *out << c.name;
}

class JavaHomeJudgement : public testing::TestWithParam<RejectionCase> {};

TEST_P(JavaHomeJudgement, SaysWhyTheLauncherCouldNotLoadIt) {
    const RejectionCase& c = GetParam();
    std::string home = freshTestDirectory() + "\\home";
    ASSERT_TRUE(makeDirectories(home));
    // With neither layout asked for, the home stays a bare directory, which the cases
    // empty_directory and java_without_jvm_cfg start from.
    if (c.j2se || c.jdk9) {
        FixtureSdk sdk;
        sdk.j2se = c.j2se;
        sdk.jdk9 = c.jdk9;
        sdk.jvmCfg = c.jvmCfg;
        makeFixtureSdk(home, sdk);
    }
    // These come after the fixture so that a case can overwrite one of its files, such as jvm.dll.
    // Each path begins with a backslash because it is appended to the home as it stands.
    for (const auto& file : c.files)
        ASSERT_TRUE(writeFile(home + file.first, file.second));
    // The deletion is asserted, so a case that names a file the fixture never made stops here
    // instead of going on with an unchanged home.
    for (const std::string& file : c.removed)
        ASSERT_TRUE(DeleteFileA((home + file).c_str())) << file;

    // Returns heap text that the caller frees, or null when the launcher could load this home.
    char* rejection = javaHomeRejection(home.c_str(), launcherArchitecture.machine);
    EXPECT_EQ(textOrNone(rejection),
              c.rejection ? expand(c.rejection, {{"home", home}}) : textOrNone(nullptr));
    free(rejection);
}

// The strings live at namespace scope because RejectionCase keeps a bare pointer to
// otherArchitecture's text, which must stay valid while the tests run.
const std::string otherImage = peImageOf(otherMachine());
// Names the machine type that otherMachine picks, so this condition and the one there must change
// together.
const char* const otherKind = launcherArchitecture.machine == machineAmd64
                                  ? " is a 32-bit (x86) library"
                                  : " is a 64-bit (x64) library";
const std::string otherArchitecture =
    std::string("the other architecture: {home}\\jre\\bin\\client\\jvm.dll") + otherKind;

// In second_known_vm the server library is absent and the alias line is passed over, so the client
// library is judged and the home counts. In listed_vm_missing the client library exists but is
// marked ERROR, and server has none, so nothing is left to load.
INSTANTIATE_TEST_SUITE_P(
    Homes, JavaHomeJudgement,
    testing::Values(RejectionCase{"j2se", true, false, "-client KNOWN\n", {}, {}, nullptr},
                    RejectionCase{"jdk9", false, true, "-client KNOWN\n", {}, {}, nullptr},
                    // The first KNOWN VM whose library is present is the one judged.
                    RejectionCase{"second_known_vm",
                                  true,
                                  false,
                                  "-server KNOWN\n-hotspot ALIASED_TO -client\n-client KNOWN\n",
                                  {},
                                  {},
                                  nullptr},
                    RejectionCase{"empty_directory",
                                  false,
                                  false,
                                  "",
                                  {},
                                  {},
                                  "no jre\\bin\\java.exe and no bin\\java.exe"},
                    RejectionCase{"java_without_jvm_cfg",
                                  false,
                                  false,
                                  "",
                                  {{"\\bin\\java.exe", "x"}},
                                  {},
                                  "bin\\java.exe but no lib\\jvm.cfg"},
                    RejectionCase{"j2se_without_jvm_cfg",
                                  true,
                                  false,
                                  "-client KNOWN\n",
                                  {},
                                  {archJvmCfg()},
                                  "no jvm.cfg"},
                    RejectionCase{"listed_vm_missing",
                                  true,
                                  false,
                                  "-server KNOWN\n-client ERROR\n",
                                  {},
                                  {},
                                  "no VM library: no jvm.dll for the VMs its jvm.cfg lists"},
                    RejectionCase{"other_architecture",
                                  true,
                                  false,
                                  "-client KNOWN\n",
                                  {{"\\jre\\bin\\client\\jvm.dll", otherImage}},
                                  {},
                                  otherArchitecture.c_str()},
                    RejectionCase{
                        "no_windows_library",
                        true,
                        false,
                        "-client KNOWN\n",
                        {{"\\jre\\bin\\client\\jvm.dll", "not an image"}},
                        {},
                        "the other architecture: {home}\\jre\\bin\\client\\jvm.dll is no Windows "
                        "library"}),
    [](const testing::TestParamInfo<RejectionCase>& info) { return info.param.name; });

// A home without a release file gives an empty string, not null. With the file, the value is found
// by its key between other lines, and the quotes and the carriage return are left out.
TEST(ReleaseFile, GivesTheJavaVersionOfALaterJdk) {
    std::string home = freshTestDirectory();
    char* none = releaseFileVersion(home.c_str());
    EXPECT_EQ(textOrNone(none), "");
    free(none);
    writeFile(home + "\\release",
              "IMPLEMENTOR=\"x\"\r\nJAVA_VERSION=\"21.0.1\"\r\nOS_ARCH=\"x86\"\r\n");
    char* version = releaseFileVersion(home.c_str());
    EXPECT_EQ(textOrNone(version), "21.0.1");
    free(version);
}

} // namespace
