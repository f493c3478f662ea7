// Which layout a Java home has, decided from the files it holds.
#include "directives.h"
#include "installation.h"
#include "java_layout.h"
#include "launch_config.h"
#include "test_support.h"
#include "text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LayoutCase {
    const char* name;
    std::vector<std::string> files; // below the home
    const JavaLayout* layout;       // none: not a Java home
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class JavaHomeLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(JavaHomeLayout, FollowsTheFilesOfTheHome) {
    const LayoutCase& c = GetParam();
    std::string home = freshTestDirectory() + "\\home";
    ASSERT_TRUE(makeDirectories(home));
    for (const std::string& file : c.files)
        ASSERT_TRUE(writeFile(home + file, "x"));
    EXPECT_EQ(javaHomeLayout(home.c_str()), c.layout);
    EXPECT_EQ(javaHomeValid(home.c_str()), c.layout != nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Homes, JavaHomeLayout,
    testing::Values(
        LayoutCase{"j2se", {"\\jre\\bin\\java.exe"}, &j2seLayout},
        LayoutCase{"jdk9", {"\\bin\\java.exe", "\\lib\\jvm.cfg"}, &jdk9Layout},
        // The SDK's own bin\java.exe never made a J2SE home a later one.
        LayoutCase{"both_is_j2se",
                   {"\\jre\\bin\\java.exe", "\\bin\\java.exe", "\\lib\\jvm.cfg"},
                   &j2seLayout},
        LayoutCase{"sdk_java_without_runtime", {"\\bin\\java.exe", "\\lib\\tools.jar"}, nullptr},
        LayoutCase{"jvm_cfg_without_java", {"\\lib\\jvm.cfg", "\\bin\\server\\jvm.dll"}, nullptr},
        // A stand-alone runtime of the J2SE era keeps jvm.cfg in lib\i386.
        LayoutCase{"j2se_runtime_alone",
                   {"\\bin\\java.exe", "\\lib\\i386\\jvm.cfg", "\\bin\\client\\jvm.dll"},
                   nullptr},
        LayoutCase{"empty_directory", {}, nullptr}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// A Java home at the root of the current drive, for one test: the prefix's
// C: (the test directories lie on Z:, the machine's own root). Taken away,
// and the current directory put back, however the test ends.
class DriveRootJavaHome {
  public:
    DriveRootJavaHome() {
        DWORD length = GetCurrentDirectoryA(sizeof previous_, previous_);
        if (length == 0 || length >= sizeof previous_)
            previous_[0] = '\0';
        planted_ = !fileExists(javaExe) && writeFile(javaExe, "MZ");
        inPlace_ = planted_ && SetCurrentDirectoryA("C:\\");
    }
    ~DriveRootJavaHome() {
        if (previous_[0])
            SetCurrentDirectoryA(previous_);
        if (planted_)
            removeTree("C:\\jre");
    }
    DriveRootJavaHome(const DriveRootJavaHome&) = delete;
    DriveRootJavaHome& operator=(const DriveRootJavaHome&) = delete;
    bool inPlace() const { return inPlace_; }

    static constexpr const char* javaExe = "C:\\jre\\bin\\java.exe";

  private:
    char previous_[MAX_PATH * 4] = {};
    bool planted_ = false, inPlace_ = false;
};

TEST(JavaHomeLayout, EmptyHomeIsNoneEvenWhereTheDriveRootHasOne) {
    DriveRootJavaHome root;
    ASSERT_TRUE(root.inPlace()) << "cannot plant " << DriveRootJavaHome::javaExe;
    // What an empty home would name, were it taken as a path.
    ASSERT_NE(GetFileAttributesA("\\jre\\bin\\java.exe"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(javaHomeLayout(""), nullptr);
    EXPECT_EQ(javaHomeLayout(nullptr), nullptr);
    EXPECT_FALSE(javaHomeValid(""));
}

// The record decides once per Java home: a new home is decided anew.
TEST(JavaLayoutOf, IsDecidedAgainForEveryNewJavaHome) {
    std::string root = freshTestDirectory();
    FixtureSdk later;
    later.j2se = false;
    later.jdk9 = true;
    makeFixtureSdk(root + "\\jdk17", later);
    makeFixtureSdk(root + "\\j2sdk");

    LaunchConfig config;
    applyDirective(config, SetJavaHome, (root + "\\jdk17").c_str());
    EXPECT_EQ(&javaLayoutOf(config), &jdk9Layout);
    applyDirective(config, SetJavaHome, (root + "\\j2sdk").c_str());
    EXPECT_EQ(&javaLayoutOf(config), &j2seLayout);
    applyDirective(config, SetJavaHome, (root + "\\nothing").c_str());
    EXPECT_EQ(&javaLayoutOf(config), &j2seLayout) << "a home of neither layout is taken as J2SE";
    applyDirective(config, SetJavaHome, (root + "\\jdk17").c_str());
    EXPECT_EQ(&javaLayoutOf(config), &jdk9Layout);
}

} // namespace
