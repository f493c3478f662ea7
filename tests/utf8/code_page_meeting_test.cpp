// The UTF-8 build beside the ANSI build on one desktop (TAVI_COMPANION_BIN:
// the ANSI build's programs, whose code page here is 1252). A command's text
// is in its sender's code page: a name crosses between the two builds
// exactly, or the launcher keeps its files and starts its own IDE with them.
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The ANSI build's bin directory, given with '/' by the build.
std::string companionBin() {
    std::string path = TAVI_COMPANION_BIN;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

struct Meeting {
    const char* name;
    bool ansiIde;     // the running IDE is the ANSI build's, the launcher this build's
    std::string file; // UTF-8
    bool mustHandOff; // every character has its exact form at the other end
};

void PrintTo(const Meeting& meeting, std::ostream* os) {
    *os << meeting.name;
}

class CodePageMeeting : public testing::TestWithParam<Meeting> {};

TEST_P(CodePageMeeting, NameCrossesExactlyOrStaysWithTheLauncher) {
    const Meeting& m = GetParam();
    Desktop desktop = makeDesktop();
    const char* companion = m.ansiIde ? "taviw.exe" : "tavi.exe";
    std::string from = companionBin() + "\\" + companion;
    ASSERT_TRUE(copyFile(from, desktop.installation.bin + "\\" + companion))
        << "cannot copy " << from << " (build the ANSI 32-bit tree)";
    // Where a name that crossed in the wrong code page would lead: é's UTF-8
    // bytes read as 1252.
    ASSERT_TRUE(writeFile(desktop.start + "\\" + u8"\u00c3\u00a9.java", "planted"));
    std::string path = desktop.start + "\\" + m.file;
    ASSERT_TRUE(writeFile(path, "")); // its own IDE gets an existing file's full path

    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    RunningProgram launcher(desktopRun(desktop, "tavi.exe", {m.file}));
    DWORD pid = launcher.processId();
    RunResult result = launcher.finish(60000);
    ASSERT_FALSE(result.timedOut) << "tavi still ran after 60 s";
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    if (m.mustHandOff)
        waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
            return !commandsRun(events, ide.pid()).empty();
        });
    std::vector<VmEvent> events = desktop.record();
    std::vector<std::string> commands = commandsRun(events, ide.pid());
    if (createdVm(events, pid)) {
        EXPECT_FALSE(m.mustHandOff) << "the name could cross, but the launcher kept it";
        EXPECT_EQ(commands, std::vector<std::string>{}) << "the IDE got a command all the same";
        EXPECT_EQ(vmMainArguments(eventsOf(events, pid)), std::vector<std::string>{path});
    } else {
        EXPECT_EQ(commands, std::vector<std::string>{openCommand(path)});
    }
    ide.stop();
}

// Characters of 1252 (its 80 and FF among them) cross from the ANSI build
// to the UTF-8 build; from UTF-8 to 1252 only what 1252 holds can.
INSTANTIATE_TEST_SUITE_P(
    Builds, CodePageMeeting,
    testing::Values(Meeting{"utf8_ide_ansi_launcher_latin", false, u8"\u00e9t\u00e9.java", true},
                    Meeting{"utf8_ide_ansi_launcher_euro_and_y_diaeresis", false,
                            u8"\u20ac \u00ff.java", true},
                    Meeting{"ansi_ide_utf8_launcher_latin", true, u8"\u00e9.java", false},
                    Meeting{"ansi_ide_utf8_launcher_cjk", true, u8"\u65e5\u672c.java", false}),
    [](const testing::TestParamInfo<Meeting>& info) { return info.param.name; });

} // namespace
