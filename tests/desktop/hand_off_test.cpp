// One running IDE on the desktop: a launch with file names hands them to it
// over DDE and ends; the running launcher passes each command to the IDE.
#include "desktop_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Starts a second launcher and collects it.
struct SecondLaunch {
    DWORD pid = 0;
    RunResult result;
};

SecondLaunch launchAgain(const Desktop& desktop, const std::vector<std::string>& args,
                         const std::string& program = "tavi.exe") {
    RunningProgram launcher(desktopRun(desktop, program, args));
    SecondLaunch second;
    second.pid = launcher.processId();
    second.result = launcher.finish(60000);
    return second;
}

// The commands a running IDE got, once it got as many as expected.
std::vector<std::string> commandsOnceThere(const Desktop& desktop, DWORD pid, size_t count) {
    waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
        return commandsRun(events, pid).size() >= count;
    });
    return commandsRun(desktop.record(), pid);
}

TEST(HandOff, FilesReachTheRunningIdeAndTheLauncherEnds) {
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    SecondLaunch second =
        launchAgain(desktop, {"a.java", "-verbose", "sub\\b.java", "My File.java", "C:\\x\\c.jsp"});
    EXPECT_EQ(second.result.exitCode, 0u) << second.result.out << second.result.err;
    // -verbose reports the arguments while the configuration is read; no VM
    // option follows.
    EXPECT_EQ(withoutDiscoveryLines(second.result.out), "Added app cmd line arg: sub\\b.java\n"
                                                        "Added app cmd line arg: My File.java\n"
                                                        "Added app cmd line arg: C:\\x\\c.jsp\n");

    std::vector<std::string> expected = {
        openCommand(desktop.start + "\\a.java"), openCommand(desktop.start + "\\sub\\b.java"),
        openCommand(desktop.start + "\\My File.java"), openCommand("C:\\x\\c.jsp")};
    EXPECT_EQ(commandsOnceThere(desktop, ide.pid(), expected.size()), expected);
    ide.stop();

    std::vector<VmEvent> events = desktop.record();
    EXPECT_FALSE(createdVm(events, second.pid)) << "the second launcher loaded a VM";
    // The commands run on the DDE thread, attached once, after main returned.
    std::vector<VmEvent> own = eventsOf(events, ide.pid());
    const VmEvent* create = firstEvent(own, "JNI_CreateJavaVM");
    ASSERT_TRUE(create);
    bool mainReturned = false;
    unsigned long commandThread = 0;
    for (const VmEvent& event : own) {
        if (event.name == "returned" && event.fields[1] == "main")
            mainReturned = true;
        if (event.name == "CallStaticVoidMethod" && event.fields[1] == "runCommand") {
            EXPECT_TRUE(mainReturned) << "a command ran before main returned";
            EXPECT_NE(event.tid, create->tid) << "a command ran on the main thread";
            EXPECT_TRUE(commandThread == 0 || commandThread == event.tid);
            commandThread = event.tid;
        }
    }
    // As a daemon: DestroyJavaVM must not wait for the DDE thread.
    EXPECT_EQ(eventsNamed(own, "AttachCurrentThreadAsDaemon").size(), 1u);
    EXPECT_TRUE(eventsNamed(own, "AttachCurrentThread").empty());
    EXPECT_TRUE(eventsNamed(own, "DetachCurrentThread").empty());
}

// The DDE thread is attached as a daemon: an IDE that served a hand-off ends
// when its own last non-daemon thread does, as one that served none.
TEST(HandOff, IdeThatServedAHandOffEndsWithItsLastThread) {
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    EXPECT_EQ(launchAgain(desktop, {"a.java"}).result.exitCode, 0u);
    ASSERT_EQ(commandsOnceThere(desktop, ide.pid(), 1).size(), 1u);
    RunResult ended = ide.stop();
    EXPECT_FALSE(ended.timedOut);
    EXPECT_EQ(ended.exitCode, 0u) << ended.err;
    EXPECT_EQ(ended.err, "");
    std::vector<VmEvent> own = eventsOf(desktop.record(), ide.pid());
    EXPECT_FALSE(firstEvent(own, "waiting")) << "DestroyJavaVM waited for the DDE thread";
    EXPECT_TRUE(firstEvent(own, "destroyed"));
}

// A command whose call fails or throws leaves an exception pending on the DDE
// thread; it is dealt with, and the next command runs as the first did.
struct CommandFailureCase {
    const char* name;
    std::string standin;
    const char* lastEvent; // the last event of each command
    std::string err;       // what each command writes to standard error
};

class CommandFailure : public testing::TestWithParam<CommandFailureCase> {};

TEST_P(CommandFailure, LeavesTheNextCommandRunning) {
    const CommandFailureCase& c = GetParam();
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop, "taviw.exe", {}, c.standin);
    ASSERT_TRUE(ide.ready());
    auto commandsEnded = [&](const std::vector<VmEvent>& events) {
        size_t ended = 0;
        for (const VmEvent& event : eventsOf(events, ide.pid()))
            if (event.name == c.lastEvent && !event.fields.empty() &&
                event.fields[0] == "ferrant/ideimpl/shell/ShellIntegration")
                ++ended;
        return ended;
    };
    for (const char* file : {"a.java", "b.java"}) {
        // Counted before the launch: its command may have ended by the time
        // it returns, and a count taken then would wait for one more.
        size_t expected = commandsEnded(desktop.record()) + 1;
        EXPECT_EQ(launchAgain(desktop, {file}).result.exitCode, 0u);
        waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
            return commandsEnded(events) >= expected || firstEvent(events, "misuse");
        });
    }
    Sleep(200); // the launcher's own line follows the VM's record
    RunResult ended = ide.stop();
    EXPECT_EQ(ended.exitCode, 0u) << ended.err;
    EXPECT_EQ(ended.err, c.err + c.err);
    EXPECT_EQ(commandsEnded(desktop.record()), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandFailure,
    testing::Values(
        CommandFailureCase{"class_missing", "missing-class=ferrant/ideimpl/shell/ShellIntegration",
                           "FindClass",
                           "ERROR: Can't find ferrant.ideimpl.shell.ShellIntegration\n"},
        CommandFailureCase{"method_missing", "missing-method=runCommand", "GetStaticMethodID",
                           "ERROR: Can't find runCommand method\n"},
        // Described as a Java thread's uncaught exception is.
        CommandFailureCase{"run_command_throws",
                           "command-throw=java.lang.IllegalArgumentException: no such file",
                           "threw",
                           "Exception in thread \"Thread-0\" java.lang.IllegalArgumentException: "
                           "no such file\n\tat "
                           "ferrant.ideimpl.shell.ShellIntegration.runCommand(stand-in VM)\n"}),
    [](const testing::TestParamInfo<CommandFailureCase>& info) { return info.param.name; });

// Launches that do not hand off start an IDE of their own.
struct OwnIdeCase {
    const char* name;
    std::vector<std::string> args;
};

class NoHandOff : public testing::TestWithParam<OwnIdeCase> {};

TEST_P(NoHandOff, StartsItsOwnIde) {
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    SecondLaunch second = launchAgain(desktop, GetParam().args);
    EXPECT_EQ(second.result.exitCode, 0u) << second.result.out << second.result.err;
    ide.stop();
    std::vector<VmEvent> events = desktop.record();
    EXPECT_TRUE(createdVm(events, second.pid));
    EXPECT_EQ(commandsRun(events, ide.pid()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoHandOff,
    testing::Values(OwnIdeCase{"multi", {"-multi", "a.java"}},
                    OwnIdeCase{"no_file_names", {"-verbose", "-x"}},
                    OwnIdeCase{"debug_is_a_new_instance", {"-debug", "a.java"}},
                    OwnIdeCase{"no_shell_integration",
                               {"-J-Dno.shell.integration=true", "a.java"}}),
    [](const testing::TestParamInfo<OwnIdeCase>& info) { return info.param.name; });

TEST(HandOff, IdeWithoutShellIntegrationServesNobody) {
    Desktop desktop = makeDesktop("AddVMOption -Dno.shell.integration=true\r\n");
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready(false, false));
    writeFile(desktop.conf, baseConf(desktop));
    SecondLaunch second = launchAgain(desktop, {"a.java"});
    ide.stop();
    EXPECT_TRUE(createdVm(desktop.record(), second.pid));
}

// With two IDEs running, the first that answers gets every command; the
// other one's conversation is only ended.
TEST(HandOff, OnlyTheFirstAnswerGetsTheCommands) {
    Desktop desktop = makeDesktop();
    RunningIde first(desktop, "taviw.exe", {"-multi"});
    RunningIde second(desktop, "tavi.exe", {"-multi"});
    ASSERT_TRUE(first.ready());
    ASSERT_TRUE(second.ready());
    SecondLaunch third = launchAgain(desktop, {"a.java", "b.java"});
    EXPECT_EQ(third.result.exitCode, 0u);
    waitForRecord(desktop, [&](const std::vector<VmEvent>& events) {
        return commandsRun(events, first.pid()).size() + commandsRun(events, second.pid()).size() >=
               2;
    });
    Sleep(300);
    std::vector<VmEvent> events = desktop.record();
    std::vector<std::string> toFirst = commandsRun(events, first.pid());
    std::vector<std::string> toSecond = commandsRun(events, second.pid());
    std::vector<std::string> expected = {openCommand(desktop.start + "\\a.java"),
                                         openCommand(desktop.start + "\\b.java")};
    EXPECT_TRUE((toFirst == expected && toSecond.empty()) ||
                (toSecond == expected && toFirst.empty()))
        << "first: " << toFirst.size() << ", second: " << toSecond.size();
}

// A relative name of that length, in directories of at most 100 characters.
std::string relativeNameOfLength(size_t length, char letter) {
    std::string name;
    while (name.size() + 101 < length)
        name += std::string(100, letter) + "\\";
    return name + std::string(length - name.size(), letter);
}

// Full paths on both sides of the 520-character command that older
// launchers refused, and one well past it: each reaches the IDE.
TEST(HandOff, LongFullPathsReachTheRunningIde) {
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    std::vector<std::string> expected;
    for (size_t length : {511u, 512u, 2000u}) {
        std::string name =
            relativeNameOfLength(length - desktop.start.size() - 1, 'a' + length % 7);
        ASSERT_EQ((desktop.start + "\\" + name).size(), length);
        FinishedRun second = runToEnd(desktopRun(desktop, "tavi.exe", {name}));
        EXPECT_EQ(second.result.exitCode, 0u) << second.result.out << second.result.err;
        EXPECT_FALSE(createdVm(desktop.record(), second.pid)) << length << " characters";
        expected.push_back(openCommand(desktop.start + "\\" + name));
    }
    EXPECT_EQ(commandsOnceThere(desktop, ide.pid(), expected.size()), expected);
}

// An IDE whose main has not returned yet holds the commands and runs them
// afterwards; the new launcher waits for the answer, so that it ends only
// once the file has reached the IDE.
TEST(HandOff, RunningIdeHoldsCommandsUntilMainReturns) {
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop, "taviw.exe", {}, "main-sleep=5000");
    ASSERT_TRUE(ide.ready(true));
    SecondLaunch second = launchAgain(desktop, {"held.java"});
    EXPECT_EQ(second.result.exitCode, 0u);
    EXPECT_EQ(commandsRun(desktop.record(), ide.pid()),
              std::vector<std::string>{openCommand(desktop.start + "\\held.java")})
        << "the second launcher ended before the IDE ran its command";
    EXPECT_FALSE(createdVm(desktop.record(), second.pid));
    std::vector<VmEvent> own = eventsOf(desktop.record(), ide.pid());
    std::vector<std::string> order;
    for (const VmEvent& event : own)
        if (event.name == "returned" || event.name == "CallStaticVoidMethod")
            order.push_back(event.name + " " + event.fields[1]);
    EXPECT_EQ(order,
              (std::vector<std::string>{"CallStaticVoidMethod main", "returned main",
                                        "CallStaticVoidMethod runCommand", "returned runCommand"}));
}

// A partner that takes the commands but never answers the terminate: the
// launcher ends all the same, when its 3000 ms timer fires.
TEST(HandOff, PartnerThatNeverAnswersTheTerminate) {
    Desktop desktop = makeDesktop();
    std::string peerRecord = desktop.installation.root + "\\peer.txt";
    auto peer = startDdePeer(peerRecord, {"ignore-terminate"});
    SecondLaunch second = launchAgain(desktop, {"a.java"});
    EXPECT_EQ(second.result.exitCode, 0u);
    EXPECT_EQ(readFile(peerRecord), "ready\ninitiate\nexecute " +
                                        openCommand(desktop.start + "\\a.java") + "\nterminate\n");
    EXPECT_FALSE(createdVm(desktop.record(), second.pid));
}

// Commands from any DDE client: read within the block that carries them,
// whether or not it holds a terminator, and refused only past the command of
// the longest path.
struct RawCommandCase {
    const char* name;
    std::string bytes;
    bool terminated;
    const char* ack;
    bool runs;
    std::string received = ""; // the Java string's text when it is not the bytes'
    size_t size = 0;           // of the block, when larger than the bytes
};

class RawCommand : public testing::TestWithParam<RawCommandCase> {};

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST_P(RawCommand, IsReadWithinItsBlock) {
    const RawCommandCase& c = GetParam();
    if (!c.received.empty() && GetACP() != 1252)
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    ProgramRun client;
    client.program = binDirectory() + "\\ddepeer.exe";
    client.args = {"client", hex(c.bytes + (c.terminated ? std::string(1, '\0') : ""))};
    if (c.size)
        client.args.push_back("size=" + std::to_string(c.size));
    RunResult result = runProgram(client);
    ASSERT_EQ(result.exitCode, 0u) << result.out;
    ProbeReport peer = probeReport(result);
    ASSERT_NE(peer.value("size"), "") << result.out;
    size_t blockSize = std::stoul(peer.value("size"));
    EXPECT_EQ(peer.value("ack"), c.ack) << result.out;
    Sleep(200);
    std::vector<std::string> commands = commandsRun(desktop.record(), ide.pid());
    if (!c.runs) {
        EXPECT_EQ(commands, std::vector<std::string>{});
        return;
    }
    // Without a terminator the block's own end ends the command; the client
    // filled the rest of the block with 'x'.
    std::string expected = c.received.empty() ? c.bytes : c.received;
    if (!c.terminated)
        expected += std::string(blockSize - c.bytes.size(), 'x');
    EXPECT_EQ(commands, std::vector<std::string>{expected});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawCommand,
    testing::Values(
        RawCommandCase{"terminated", "Open(\"C:\\a b.java\")", true, "8000", true},
        RawCommandCase{"any_text", "Reload", true, "8000", true},
        RawCommandCase{"without_terminator", "Open(\"C:\\n.java\")", false, "8000", true},
        // The command's ANSI text as its Java string.
        RawCommandCase{"bytes_above_127", "Open(\"C:\\\xe9t\xe9 \x80.java\")", true, "8000", true,
                       u8"Open(\"C:\\\u00e9t\u00e9 \u20ac.java\")"},
        RawCommandCase{"519_characters", std::string(519, 'c'), true, "8000", true},
        RawCommandCase{"520_characters", std::string(520, 'c'), true, "8000", true},
        RawCommandCase{"long_without_terminator", std::string(4000, 'c'), false, "8000", true},
        // Longer than the command of the longest path the system names
        // (32767 units of at most three bytes) is no command of a launcher.
        RawCommandCase{"past_the_longest_path", "", false, "0000", false, "", 32767 * 3 + 9}),
    [](const testing::TestParamInfo<RawCommandCase>& info) { return info.param.name; });

} // namespace
