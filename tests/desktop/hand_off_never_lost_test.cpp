// A hand-off never loses a file: the new launcher ends with exit code 0
// only when the running IDE took every file. A refused command, a partner
// that ends first or an IDE that fails after it took the conversation make
// the new launcher start its own IDE with the files not taken.
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

enum class Partner {
    runningIde,  // an IDE that runs and serves
    ddePeer,     // the test bench's partner, with the row's options
    failedUpdate // an IDE that waits for its update process, then fails (message 5)
};

struct NeverLostCase {
    const char* name;
    Partner partner;
    std::vector<std::string> peerOptions;
    // The new launcher's file arguments; "{long}" stands for a relative name
    // whose full path has 600 characters.
    std::vector<std::string> files;
    // The files that must reach the new launcher's own main; none: every
    // file reaches the running IDE's runCommand.
    std::vector<std::string> ownMainGets;
};

void PrintTo(const NeverLostCase& c, std::ostream* os) {
    *os << c.name;
}

class NeverLost : public testing::TestWithParam<NeverLostCase> {};

// A relative name of that length, in directories of at most 100 characters.
std::string relativeNameOfLength(size_t length) {
    std::string name;
    while (name.size() + 101 < length)
        name += std::string(100, 'n') + "\\";
    return name + std::string(length - name.size(), 'n');
}

// The partner of the row, ready to take a hand-off.
struct StartedPartner {
    std::unique_ptr<RunningIde> ide;
    std::unique_ptr<RunningProgram> program;
    std::string peerRecord;
};

const char* const updateConf = "SetUpdateMainClass ferrant.update.Installer\r\n"
                               "SetUpdateClassPath ../lib/up.jar\r\n";

testing::AssertionResult startPartner(const NeverLostCase& c, const Desktop& desktop,
                                      StartedPartner& started) {
    if (c.partner == Partner::runningIde) {
        started.ide = std::make_unique<RunningIde>(desktop);
        return started.ide->ready() ? testing::AssertionSuccess()
                                    : testing::AssertionFailure() << "the IDE never served";
    }
    if (c.partner == Partner::ddePeer) {
        started.peerRecord = desktop.installation.root + "\\peer.txt";
        started.program = startDdePeer(started.peerRecord, c.peerOptions);
        return readFile(started.peerRecord).empty()
                   ? testing::AssertionFailure() << "ddepeer never served"
                   : testing::AssertionSuccess();
    }
    // The installer runs for five seconds; the IDE's main class is missing.
    writeFile(desktop.installation.root + "\\lib\\deferred-updates.xml", "<updates/>");
    started.program = std::make_unique<RunningProgram>(
        desktopRun(desktop, "tavi.exe", {"-nomsgbox"},
                   "main-behaviour-class=ferrant/update/Installer;main-sleep=5000;"
                   "missing-class=ferrant/ideimpl/IdeMain"));
    bool installing = waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
        for (const VmEvent* call : eventsNamed(events, "CallStaticVoidMethod"))
            if (call->fields[0] == "ferrant/update/Installer")
                return true;
        return false;
    });
    return installing ? testing::AssertionSuccess()
                      : testing::AssertionFailure() << "the installer did not run";
}

TEST_P(NeverLost, FileReachesAnIde) {
    const NeverLostCase& c = GetParam();
    Desktop desktop = makeDesktop(c.partner == Partner::failedUpdate ? updateConf : "");
    std::string longName = relativeNameOfLength(600 - desktop.start.size() - 1);
    std::vector<std::string> files = expand(c.files, {{"long", longName}});
    StartedPartner partner;
    ASSERT_TRUE(startPartner(c, desktop, partner));

    FinishedRun second = runToEnd(desktopRun(desktop, "tavi.exe", files));
    EXPECT_EQ(second.result.exitCode, 0u) << second.result.out << second.result.err;
    DWORD idePid = partner.ide ? partner.ide->pid() : 0;
    if (partner.ide)
        partner.ide->stop();
    if (c.partner == Partner::failedUpdate) {
        RunResult failed = partner.program->finish(60000);
        EXPECT_EQ(failed.exitCode, 5u) << failed.out << failed.err;
    }

    std::vector<VmEvent> events = desktop.record();
    std::vector<std::string> ownMain = vmMainArguments(eventsOf(events, second.pid));
    EXPECT_EQ(ownMain, c.ownMainGets) << "the new launcher's own main";
    if (c.ownMainGets.empty()) {
        EXPECT_FALSE(createdVm(events, second.pid));
        std::vector<std::string> expected;
        for (const std::string& file : files)
            expected.push_back(openCommand(desktop.start + "\\" + file));
        if (idePid) {
            EXPECT_EQ(commandsRun(events, idePid), expected);
        } else {
            std::string peerRecord = readFile(partner.peerRecord);
            for (const std::string& command : expected)
                EXPECT_NE(peerRecord.find("execute " + command + "\n"), std::string::npos)
                    << peerRecord;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeverLost,
    testing::Values(
        NeverLostCase{"path_of_600_characters", Partner::runningIde, {}, {"{long}"}, {}},
        NeverLostCase{
            "update_after_which_the_ide_fails", Partner::failedUpdate, {}, {"a.java"}, {"a.java"}},
        NeverLostCase{"refused_command", Partner::ddePeer, {"refuse"}, {"a.java"}, {"a.java"}},
        NeverLostCase{"partner_that_ends_before_its_acknowledgement",
                      Partner::ddePeer,
                      {"die-after=1"},
                      {"a.java"},
                      {"a.java"}},
        // The first file was taken: only the second is the launch's own.
        NeverLostCase{"partner_that_ends_after_the_first_file",
                      Partner::ddePeer,
                      {"die-after=2"},
                      {"a.java", "b.java"},
                      {"b.java"}},
        // Acknowledgements of blocks the peer chose, then the true one
        // refusing: only an answer that names the command's own block counts.
        NeverLostCase{"forged_acknowledgements",
                      Partner::ddePeer,
                      {"forge-acks", "refuse"},
                      {"a.java"},
                      {"a.java"}},
        // A terminate sent inside the broadcast ends nothing: the command
        // is taken and the launcher ends.
        NeverLostCase{"terminate_sent_inside_the_broadcast",
                      Partner::ddePeer,
                      {"send-terminate"},
                      {"a.java"},
                      {}},
        // Nor does the partner's acknowledgement inside the broadcast: it
        // answers no initiate, and the partner is not sent away for it.
        NeverLostCase{"acknowledgement_sent_inside_the_broadcast",
                      Partner::ddePeer,
                      {"ack-in-broadcast"},
                      {"a.java"},
                      {}}),
    [](const testing::TestParamInfo<NeverLostCase>& info) { return info.param.name; });

// A launcher makes its instance window while it reads its configuration,
// which may yet switch its shell integration off. Until the configuration is
// read, here for as long as its Java home prompt is open, the window takes
// no file: the new launcher, with a configuration of its own, starts its
// own IDE with it.
TEST(NeverLost, LauncherStillReadingItsConfigurationTakesNoFile) {
    Desktop desktop = makeDesktop();
    writeFile(desktop.start + "\\ready.conf", baseConf(desktop));
    writeFile(desktop.conf, "SetJavaHome " + desktop.installation.root +
                                "\\nowhere\r\n"
                                "SetJavaVM client\r\n");
    RunningProgram first(desktopRun(desktop, "taviw.exe", {}));
    std::string firstPid = std::to_string(first.processId());
    ASSERT_EQ(runProbe({"dialog", firstPid}).exitCode, 0) << "no Java home prompt";
    EXPECT_TRUE(hasInstanceWindow(first.processId()));

    FinishedRun second =
        runToEnd(desktopRun(desktop, "tavi.exe", {"-nomsgbox", "-conf", "ready.conf", "a.java"}));
    EXPECT_EQ(second.result.exitCode, 0u) << second.result.out << second.result.err;
    EXPECT_EQ(vmMainArguments(eventsOf(desktop.record(), second.pid)),
              std::vector<std::string>{"a.java"});

    EXPECT_EQ(runProbe({"dialog", firstPid, "click=2"}).exitCode, 0);
    EXPECT_EQ(first.finish(30000).exitCode, 1u);
}

} // namespace
