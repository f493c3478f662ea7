// DDE partners that break the rules (the test bench's ddepeer): whatever
// they send, the running IDE's launcher keeps serving and the launcher that
// hands off does not crash. After each, a plain hand-off reaches the IDE.
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct RogueCase {
    const char* name;
    std::vector<std::string> peer; // ddepeer's arguments; {record} expands
    // The peer still runs during the plain hand-off (a server, a hung
    // client) and is ended afterwards; otherwise it is waited for first.
    bool staysDuringHandOff;
    // A line the peer's record must hold before the hand-off starts.
    std::string recordHolds;
    // At most this many conversations may be given to the peer; 0: any.
    int maxAnswers;
    // The peer may keep the launcher from the running IDE: the file then
    // reaches the launcher's own IDE instead.
    bool ownIdeMayTakeIt = false;
};

class RoguePartner : public testing::TestWithParam<RogueCase> {};

ProgramRun peerRun(const std::vector<std::string>& args) {
    ProgramRun run;
    run.program = binDirectory() + "\\ddepeer.exe";
    run.args = args;
    return run;
}

TEST_P(RoguePartner, PlainHandOffStillArrives) {
    const RogueCase& c = GetParam();
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    std::string record = desktop.installation.root + "\\peer.txt";
    RunningProgram peer(peerRun(expand(c.peer, {{"record", record}})));
    ASSERT_TRUE(peer.started());
    if (!c.recordHolds.empty()) {
        bool holds = waitUntil(
            [&] { return readFile(record).find(c.recordHolds) != std::string::npos; }, 60000);
        ASSERT_TRUE(holds) << "the peer never got that far: " << readFile(record);
    }
    RunResult peerResult;
    if (!c.staysDuringHandOff) {
        peerResult = peer.finish(90000);
        ASSERT_FALSE(peerResult.timedOut) << "ddepeer " << c.peer[0] << " still ran after 90 s";
        if (c.maxAnswers > 0) {
            ProbeReport report = probeReport(peerResult);
            ASSERT_NE(report.value("answers"), "") << peerResult.out;
            EXPECT_LE(std::stoi(report.value("answers")), c.maxAnswers)
                << "conversations without end are not bounded";
        }
    }

    RunningProgram launcher(desktopRun(desktop, "tavi.exe", {"after.java"}));
    DWORD pid = launcher.processId();
    RunResult handOff = launcher.finish(60000);
    EXPECT_FALSE(handOff.timedOut) << "tavi after.java still ran after 60 s";
    EXPECT_EQ(handOff.exitCode, 0u) << handOff.out << handOff.err;
    std::vector<std::string> expected = {openCommand(desktop.start + "\\after.java")};
    std::vector<VmEvent> events = desktop.record();
    bool ownIde = vmMainArguments(eventsOf(events, pid)) == std::vector<std::string>{"after.java"};
    if (!c.ownIdeMayTakeIt || !ownIde) {
        EXPECT_EQ(commandsRun(events, ide.pid()), expected);
        EXPECT_FALSE(createdVm(events, pid)) << "the file did not go to the running IDE";
    }

    if (c.staysDuringHandOff)
        peer.end();
    RunResult ended = ide.stop();
    EXPECT_EQ(ended.exitCode, 0u) << "the IDE's launcher crashed or hung\n" << ended.err;
}

const DWORD fourMegabytes = 4u << 20;

INSTANTIATE_TEST_SUITE_P(
    Cases, RoguePartner,
    testing::Values(
        // The first to answer has lost its conversation window: the new
        // launcher passes it over.
        RogueCase{"answers_with_a_destroyed_window",
                  {"server", "{record}", "dead-conversation"},
                  true,
                  "ready",
                  0},
        RogueCase{"terminate_from_window_0", {"stray", "terminate"}, false, "", 0},
        RogueCase{"stray_timers", {"stray", "timer"}, false, "", 0},
        RogueCase{"forged_acknowledgements", {"stray", "forged-ack"}, false, "", 0},
        RogueCase{"execute_of_4_mb",
                  {"client", "", "timeout=3000", "size=" + std::to_string(fourMegabytes)},
                  false,
                  "",
                  0},
        RogueCase{"execute_of_32_mb",
                  {"client", "", "timeout=3000", "size=" + std::to_string(8 * fourMegabytes)},
                  false,
                  "",
                  0},
        RogueCase{"thousand_initiates_without_terminate", {"flood", "1000"}, false, "", 64},
        // Conversations whose client window outlives the process that asked
        // for them.
        RogueCase{"seventy_initiates_in_the_desktop_windows_name",
                  {"flood", "70", "client=desktop"},
                  false,
                  "",
                  0},
        // What would end an ordinary window, posted by another process.
        RogueCase{"posted_close", {"stray", "close"}, false, "", 0},
        RogueCase{"posted_quit", {"stray", "quit"}, false, "", 0},
        RogueCase{"posted_destroy", {"stray", "destroy"}, false, "", 0},
        RogueCase{"posted_system_close", {"stray", "sysclose"}, false, "", 0},
        // Blocks in the acknowledgement of its initiate for two minutes.
        RogueCase{"initiator_that_never_returns", {"hang", "{record}"}, true, "hung", 0},
        // Sends WM_CLOSE to the searcher's window from inside the broadcast.
        RogueCase{
            "window_that_closes_the_searcher", {"closer", "{record}"}, true, "ready", 0, true},
        RogueCase{"flood_of_initiates_during_the_hand_off",
                  {"flood", "1000", "record={record}", "ack-ms=100", "threads=3"},
                  true,
                  "flooding",
                  0,
                  true}),
    [](const testing::TestParamInfo<RogueCase>& info) { return info.param.name; });

// The conversation windows of the launcher process pid.
int conversationsOf(DWORD pid) {
    int count = 0;
    for (HWND window = FindWindowExA(nullptr, nullptr, "taviW", nullptr); window;
         window = FindWindowExA(nullptr, window, "taviW", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != pid)
            continue;
        for (HWND child = FindWindowExA(window, nullptr, "TaviDDEServerWindow", nullptr); child;
             child = FindWindowExA(window, child, "TaviDDEServerWindow", nullptr))
            ++count;
    }
    return count;
}

int floodWindows() {
    int count = 0;
    for (HWND window = FindWindowExA(nullptr, nullptr, "DdePeerFlood", nullptr); window;
         window = FindWindowExA(nullptr, window, "DdePeerFlood", nullptr))
        ++count;
    return count;
}

// A client that opens conversations and sends nothing, and stays: the
// running launcher ends each after a short time with its terminate.
TEST(RoguePartner, ConversationsWithoutACommandAreEnded) {
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    RunResult peer = runProgram(peerRun({"flood", "3", "hold-ms=9500"}), 30000);
    ProbeReport report = probeReport(peer);
    ASSERT_NE(report.value("answers"), "") << peer.out;
    EXPECT_GT(std::stoi(report.value("answers")), 0);
    EXPECT_EQ(report.value("terminated"), report.value("answers"))
        << "conversations without a command stay open";
    EXPECT_EQ(conversationsOf(ide.pid()), 0);
}

// Seventeen processes, each holding all the conversations it is given and
// sending nothing, take every place (a process gets at most 4 of 64); the
// next launcher's hand-off still finds one. They start their initiates
// together, well within the time after which an idle conversation ends.
TEST(RoguePartner, HandOffFindsAPlaceWhenEveryPlaceIsTaken) {
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    std::string go = desktop.installation.root + "\\go";
    std::vector<std::unique_ptr<RunningProgram>> peers;
    for (int i = 0; i < 17; ++i) {
        peers.push_back(
            std::make_unique<RunningProgram>(peerRun({"flood", "8", "hold-ms=20000", "go=" + go})));
        ASSERT_TRUE(peers.back()->started());
    }
    ASSERT_TRUE(waitUntil([] { return floodWindows() == 17; }, 20000))
        << floodWindows() << " of the 17 peers have made their window";
    ASSERT_TRUE(writeFile(go, ""));
    ASSERT_TRUE(waitUntil([&] { return conversationsOf(ide.pid()) == 64; }, 20000))
        << "the peers hold " << conversationsOf(ide.pid()) << " conversations, not 64";

    RunningProgram launcher(desktopRun(desktop, "tavi.exe", {"after.java"}));
    DWORD pid = launcher.processId();
    RunResult handOff = launcher.finish(60000);
    EXPECT_FALSE(handOff.timedOut) << "tavi after.java still ran after 60 s";
    EXPECT_EQ(handOff.exitCode, 0u) << handOff.out << handOff.err;
    waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
        return !commandsRun(events, ide.pid()).empty();
    });
    EXPECT_EQ(commandsRun(desktop.record(), ide.pid()),
              std::vector<std::string>{openCommand(desktop.start + "\\after.java")});
    EXPECT_FALSE(createdVm(desktop.record(), pid)) << "the file did not go to the running IDE";
    for (auto& peer : peers)
        peer->end();
}

// The partner that took the commands acknowledges blocks it chose while the
// new launcher waits for the terminate's answer: the launcher frees only its
// own blocks and ends as after any hand-off.
TEST(RoguePartner, ForgedAcknowledgementsInTheHandOff) {
    Desktop desktop = makeDesktop();
    std::string record = desktop.installation.root + "\\peer.txt";
    auto peer = startDdePeer(record, {"forge-acks"});
    RunningProgram launcher(desktopRun(desktop, "tavi.exe", {"a.java"}));
    DWORD pid = launcher.processId();
    RunResult result = launcher.finish(60000);
    EXPECT_FALSE(result.timedOut) << "tavi a.java still ran after 60 s";
    EXPECT_EQ(result.exitCode, 0u) << result.out << result.err;
    EXPECT_NE(readFile(record).find("execute " + openCommand(desktop.start + "\\a.java")),
              std::string::npos)
        << readFile(record);
    EXPECT_FALSE(createdVm(desktop.record(), pid));
}

} // namespace
