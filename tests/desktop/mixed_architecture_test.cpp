// A user with both builds installed: a 32-bit IDE running and a 64-bit
// launcher given a file, or the other way round. A win64 prefix runs the
// other build's programs beside this build's (through WoW64), and the DDE
// conversation crosses between them. Built into the 64-bit tests, with the
// 32-bit build's programs (TAVI_COMPANION_BIN).
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The 32-bit build's bin directory, given with '/' by the build.
std::string companionBin() {
    std::string path = TAVI_COMPANION_BIN;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

struct MixedCase {
    const char* name;
    bool companionIde;      // the running IDE is the 32-bit taviw
    bool companionLauncher; // the launcher handing off is the 32-bit tavi
};

void PrintTo(const MixedCase& c, std::ostream* os) {
    *os << c.name;
}

class MixedArchitectureHandOff : public testing::TestWithParam<MixedCase> {};

// The programs of the 32-bit build in place of this build's, and its
// stand-in VM for the IDE it starts.
::testing::AssertionResult useCompanion(const Desktop& desktop, const std::string& program) {
    std::string from = companionBin() + "\\" + program;
    if (!copyFile(from, desktop.installation.bin + "\\" + program))
        return ::testing::AssertionFailure()
               << "cannot copy " << from << " (build the 32-bit tree)";
    return ::testing::AssertionSuccess();
}

TEST_P(MixedArchitectureHandOff, FilesReachTheRunningIde) {
    const MixedCase& c = GetParam();
    // jvm.cfg in jre\lib, where the launchers of both builds read it.
    FixtureSdk sdk;
    sdk.archCfg = false;
    Desktop desktop = makeDesktop("", sdk);
    if (c.companionIde) {
        ASSERT_TRUE(useCompanion(desktop, "taviw.exe"));
        std::string vm = desktop.installation.jdk + "\\jre\\bin\\client\\jvm.dll";
        ASSERT_TRUE(copyFile(companionBin() + "\\standin\\jvm.dll", vm));
    }
    if (c.companionLauncher) {
        ASSERT_TRUE(useCompanion(desktop, "tavi.exe"));
    }

    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    RunningProgram launcher(desktopRun(desktop, "tavi.exe", {"a.java", "My File.java"}));
    DWORD launcherPid = launcher.processId();
    RunResult result = launcher.finish(60000);
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;

    std::vector<std::string> expected = {openCommand(desktop.start + "\\a.java"),
                                         openCommand(desktop.start + "\\My File.java")};
    waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
        return commandsRun(events, ide.pid()).size() >= expected.size();
    });
    EXPECT_EQ(commandsRun(desktop.record(), ide.pid()), expected);
    ide.stop();
    EXPECT_FALSE(createdVm(desktop.record(), launcherPid)) << "the launcher did not hand off";
}

INSTANTIATE_TEST_SUITE_P(Builds, MixedArchitectureHandOff,
                         testing::Values(MixedCase{"ide_32_bit_launcher_64_bit", true, false},
                                         MixedCase{"ide_64_bit_launcher_32_bit", false, true}),
                         [](const testing::TestParamInfo<MixedCase>& info) {
                             return info.param.name;
                         });

} // namespace
