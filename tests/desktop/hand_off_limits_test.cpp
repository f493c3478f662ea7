// The hand-off's limits as a user meets them: a running IDE busy for a
// moment still gets the files, one hung past the search's limit is passed
// over, a launcher whose partner never answers its terminate ends a few
// seconds on, and a launcher that has handed off takes no files itself.
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct BusyCase {
    const char* name;
    DWORD busyMs; // before the partner answers the initiate
    bool handsOff;
};

class BusyPartner : public testing::TestWithParam<BusyCase> {};

TEST_P(BusyPartner, GetsTheFilesOnlyWithinTheSearchLimit) {
    const BusyCase& c = GetParam();
    Desktop desktop = makeDesktop();
    std::string peerRecord = desktop.installation.root + "\\peer.txt";
    auto peer = startDdePeer(peerRecord, {"busy-ms=" + std::to_string(c.busyMs)});
    DWORD start = GetTickCount();
    RunningProgram launcher(desktopRun(desktop, "tavi.exe", {"a.java"}));
    RunResult result = launcher.finish(60000);
    DWORD took = GetTickCount() - start;
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    bool executed =
        readFile(peerRecord).find("execute " + openCommand(desktop.start + "\\a.java")) !=
        std::string::npos;
    bool ownIde = createdVm(desktop.record(), launcher.processId());
    EXPECT_EQ(executed, c.handsOff) << readFile(peerRecord);
    EXPECT_EQ(ownIde, !c.handsOff);
    // Passed over at the limit, long before the partner would answer.
    if (!c.handsOff) {
        EXPECT_LT(took, c.busyMs - 3000) << "the launcher waited for the hung partner";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BusyPartner,
                         testing::Values(BusyCase{"busy_for_one_and_a_half_seconds", 1500, true},
                                         BusyCase{"hung_past_the_limit", 12000, false}),
                         [](const testing::TestParamInfo<BusyCase>& info) {
                             return info.param.name;
                         });

// The partner takes the command but never answers the terminate: the
// launcher's closing timer ends it three seconds after the terminate.
TEST(ClosingTimer, EndsTheLauncherThreeSecondsAfterItsTerminate) {
    Desktop desktop = makeDesktop();
    std::string peerRecord = desktop.installation.root + "\\peer.txt";
    auto peer = startDdePeer(peerRecord, {"ignore-terminate"});
    RunningProgram launcher(desktopRun(desktop, "tavi.exe", {"a.java"}));
    DWORD terminated = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            if (!terminated && readFile(peerRecord).find("terminate\n") != std::string::npos)
                terminated = GetTickCount();
            return launcher.hasEnded();
        },
        60000, 5));
    DWORD closing = GetTickCount() - terminated;
    RunResult result = launcher.finish();
    ASSERT_NE(terminated, 0u) << "no terminate reached the partner: " << readFile(peerRecord);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_GE(closing, 2000u);
    EXPECT_LE(closing, 8000u);
    EXPECT_FALSE(createdVm(desktop.record(), launcher.processId()));
}

// A launcher that has handed its files over and waits for its partner's
// terminate runs no IDE: a file given to it would never open. A launch in
// that moment finds nobody and starts an IDE of its own. The second launch
// waits (-pid:) until the first is in that state; the first's partner is
// gone by then.
TEST(HandedOffLauncher, TakesNoFilesItself) {
    Desktop desktop = makeDesktop();
    std::string peerRecord = desktop.installation.root + "\\peer.txt";
    auto peer = startDdePeer(peerRecord, {"ignore-terminate"});
    ProgramRun hold;
    hold.program = binDirectory() + "\\winprobe.exe";
    hold.args = {"sleep", "60000"};
    RunningProgram gate(hold);
    RunningProgram second(desktopRun(desktop, "tavi.exe",
                                     {"-pid:" + std::to_string(gate.processId()), "second.java"}));
    RunningProgram first(desktopRun(desktop, "tavi.exe", {"first.java"}));
    ASSERT_TRUE(waitUntil(
        [&] { return readFile(peerRecord).find("terminate\n") != std::string::npos; }, 20000, 5))
        << readFile(peerRecord);
    peer->end();
    gate.end();
    bool firstClosing = false;
    waitUntil(
        [&] {
            firstClosing = !first.hasEnded();
            return createdVm(desktop.record(), second.processId()) || second.hasEnded();
        },
        20000, 5);
    RunResult secondResult = second.finish(60000);
    RunResult firstResult = first.finish(20000, "its end, three seconds after its terminate");
    EXPECT_TRUE(firstClosing) << "the second launch searched only after the first had ended";
    EXPECT_EQ(firstResult.exitCode, 0u);
    EXPECT_EQ(secondResult.exitCode, 0u);
    std::vector<VmEvent> events = desktop.record();
    EXPECT_FALSE(createdVm(events, first.processId()));
    EXPECT_TRUE(createdVm(events, second.processId())) << "the second file went nowhere";
    EXPECT_EQ(readFile(peerRecord).find("second.java"), std::string::npos);
}

} // namespace
