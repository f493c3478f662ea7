// System calls that fail: each one ends the launch as it must, with its
// message and exit code, or lets it go on, and loses nothing. The launchers
// are their fault builds (bin\faults), told through TAVI_FAULT which call
// fails.
#include "architecture.h"
#include "desktop_support.h"
#include "fault_support.h"
#include "registry_fixture.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace {

const char* const updateConf = "SetUpdateMainClass ferrant.update.Installer\r\n"
                               "SetUpdateClassPath ../lib/up.jar\r\n";
const DWORD errorWithoutText = 0x2000ABCD;

// An IDE launch (tavi, console form of the messages) with one call failing.
struct LaunchFaultCase {
    const char* name;
    std::string fault;
    std::string conf; // more configuration lines
    bool updates;     // a deferred-updates marker
    std::vector<std::string> args;
    DWORD exitCode;
    std::string out; // {bin}, {jdk}, {vm} expand; "*" at the end: a prefix
    std::string err;
    bool vmStarted;
};

class LaunchFault : public testing::TestWithParam<LaunchFaultCase> {};

bool matches(const std::string& pattern, const std::string& text) {
    if (!pattern.empty() && pattern.back() == '*')
        return text.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return text == pattern;
}

TEST_P(LaunchFault, EndsOrGoesOnAsItMust) {
    const LaunchFaultCase& c = GetParam();
    FileTypeKeys keys;
    Desktop desktop = makeDesktop(c.conf);
    if (c.updates)
        writeFile(desktop.installation.root + "\\lib\\deferred-updates.xml", "<updates/>");
    useFaultBuild(desktop, "tavi.exe");
    std::vector<std::string> args = {"-nomsgbox", "-multi"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    FinishedRun outcome = runToEnd(faultRun(desktop, "tavi.exe", args, c.fault));
    std::vector<std::pair<std::string, std::string>> places = desktop.places();
    places.emplace_back("vm", desktop.installation.jdk + "\\jre\\bin\\client\\jvm.dll");
    places.emplace_back("text126", systemText(126));
    places.emplace_back("text2", systemText(2));
    EXPECT_EQ(outcome.result.exitCode, c.exitCode) << outcome.result.out << outcome.result.err;
    std::string out = expand(c.out, places);
    EXPECT_TRUE(matches(out, outcome.result.out)) << "out: " << outcome.result.out;
    EXPECT_EQ(outcome.result.err, expand(c.err, places));
    std::vector<VmEvent> events = desktop.record();
    EXPECT_EQ(createdVm(events, outcome.pid), c.vmStarted);
}

const char* const configText =
    "Error: Unable to open the following configuration file:\n[{bin}\\tavi.conf]\n";

INSTANTIATE_TEST_SUITE_P(
    Calls, LaunchFault,
    testing::Values(
        // The file is opened twice: a look ahead for the shell integration,
        // then for good. Gone after the look ahead, whose DDE thread runs by
        // then, it ends the launch all the same.
        LaunchFaultCase{"configuration_cannot_be_opened",
                        "open:1;open:2",
                        "",
                        false,
                        {},
                        7,
                        configText,
                        "",
                        false},
        LaunchFaultCase{"configuration_gone_after_the_look_ahead",
                        "open:2",
                        "",
                        false,
                        {},
                        7,
                        configText,
                        "",
                        false},
        // A file read only in part is not taken for the whole file.
        LaunchFaultCase{"configuration_cannot_be_read",
                        "read:1;read:2",
                        "",
                        false,
                        {},
                        7,
                        configText,
                        "",
                        false},
        LaunchFaultCase{"wininet_does_not_load",
                        "loadLibraryEx:1:126",
                        "",
                        false,
                        {},
                        0,
                        "Warning getting Proxy Info: {text126}\n",
                        "",
                        true},
        LaunchFaultCase{
            "vm_does_not_load",
            "loadLibraryEx:2:126",
            "",
            false,
            {},
            3,
            "Error: Unable to launch the Java Virtual Machine\nLocated at path:\n{vm}\nThe "
            "library, or a library it needs, was not found (error 126).\nThe library's folder: "
            "{jdk}\\jre\\bin\\client\n",
            "Error: Error loading: {vm}\n",
            false},
        LaunchFaultCase{"update_process_not_started",
                        "createProcess:1:2",
                        updateConf,
                        true,
                        {},
                        0,
                        "",
                        "ERROR: Failed to install deferred updates.\n       {text2}\n",
                        true},
        // Without a word from the system the IDE is not started.
        LaunchFaultCase{"update_process_not_started_without_text",
                        "createProcess:1:" + std::to_string(errorWithoutText),
                        updateConf,
                        true,
                        {},
                        0,
                        "",
                        "ERROR: Failed to install deferred updates.\n",
                        false},
        LaunchFaultCase{"file_type_keys_cannot_be_written",
                        "regCreateKey:1;regCreateKey:2",
                        "",
                        false,
                        {},
                        0,
                        "",
                        "",
                        true},
        LaunchFaultCase{"out_of_memory",
                        "alloc:20",
                        "",
                        false,
                        {},
                        6,
                        "Error: Out of memory, unable to invoke application.\n",
                        "",
                        false}),
    [](const testing::TestParamInfo<LaunchFaultCase>& info) { return info.param.name; });

// A VM library whose header cannot be read is loaded as before: given one of
// another architecture, the system's refusal is all there is to tell.
struct HeaderFaultCase {
    const char* name;
    // Before the header: tavi.conf opened and read to its end twice (a look
    // ahead for the shell integration, then for good) and jvm.cfg once, each
    // in two reads; then the header's DOS part, what lies between, and its
    // PE part.
    std::string fault;
};

class VmHeaderFault : public testing::TestWithParam<HeaderFaultCase> {};

TEST_P(VmHeaderFault, LoadGoesOnAsBefore) {
    Desktop desktop = makeDesktop();
    useFaultBuild(desktop, "tavi.exe");
    std::string vm = desktop.installation.jdk + "\\jre\\bin\\client\\jvm.dll";
    std::string image(0x200, '\0');
    image.replace(0, 2, "MZ");
    image[0x3c] = char(0x80);
    image.replace(0x80, 6, std::string("PE\0\0\x64\x86", 6)); // x64
    if (launcherArchitecture.machine == machineAmd64)
        image.replace(0x84, 2, std::string("\x4c\x01", 2)); // x86
    ASSERT_TRUE(writeFile(vm, image));
    FinishedRun outcome =
        runToEnd(faultRun(desktop, "tavi.exe", {"-nomsgbox", "-multi"}, GetParam().fault));
    EXPECT_EQ(outcome.result.exitCode, 3u);
    EXPECT_EQ(outcome.result.err, "Error: Error loading: " + vm + "\n");
    EXPECT_EQ(outcome.result.out,
              "Error: Unable to launch the Java Virtual Machine\nLocated at path:\n" + vm + "\n");
}

INSTANTIATE_TEST_SUITE_P(Calls, VmHeaderFault,
                         testing::Values(HeaderFaultCase{"open_fails", "open:4"},
                                         HeaderFaultCase{"dos_header_unread", "read:7"},
                                         HeaderFaultCase{"pe_header_unread", "read:9"}),
                         [](const testing::TestParamInfo<HeaderFaultCase>& info) {
                             return info.param.name;
                         });

// Whichever allocation fails, the launch ends with the out-of-memory message
// and its number; it never goes on with a null text.
TEST(LaunchFault, EveryAllocationThatFailsEndsWithMessage6) {
    Desktop desktop = makeDesktop();
    useFaultBuild(desktop, "tavi.exe");
    int failures = 0;
    // The first seven allocations come before "-nomsgbox" is seen (the
    // message is then a box, tested elsewhere).
    for (int n = 8; n < 2000; n += 3) {
        FinishedRun outcome = runToEnd(
            faultRun(desktop, "tavi.exe", {"-nomsgbox", "-multi"}, "alloc:" + std::to_string(n)));
        if (outcome.result.exitCode == 0)
            break; // past the launch's last allocation
        ++failures;
        EXPECT_EQ(outcome.result.exitCode, 6u) << "allocation " << n;
        EXPECT_EQ(outcome.result.out.substr(outcome.result.out.size() - 52),
                  "Error: Out of memory, unable to invoke application.\n")
            << "allocation " << n;
    }
    EXPECT_GT(failures, 5);
}

// Without its DDE windows or thread, a launch with file names neither hands
// them to the running IDE nor waits for ever: it starts an IDE of its own.
class DdeThreadFault : public testing::TestWithParam<const char*> {};

TEST_P(DdeThreadFault, LaunchGoesOnWithoutAHandOff) {
    Desktop desktop = makeDesktop();
    RunningIde ide(desktop);
    ASSERT_TRUE(ide.ready());
    useFaultBuild(desktop, "tavi.exe");
    FinishedRun outcome = runToEnd(faultRun(desktop, "tavi.exe", {"a.java"}, GetParam()));
    EXPECT_EQ(outcome.result.exitCode, 0u);
    EXPECT_FALSE(outcome.result.timedOut);
    ide.stop();
    std::vector<VmEvent> events = desktop.record();
    EXPECT_TRUE(createdVm(events, outcome.pid));
    EXPECT_EQ(commandsRun(events, ide.pid()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Calls, DdeThreadFault,
                         testing::Values("registerClassEx:1", "registerClassEx:2",
                                         "createWindowEx:1", "createThread:1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find(':')) + "_" +
                                    name.substr(name.find(':') + 1);
                         });

// Without one of the events the two threads meet at, a hand-off is never
// lost: the file reaches the running IDE's runCommand, or the new launcher
// keeps it for its own IDE; never both, never neither. The events are made
// in this order: main returned, search done (launcher start), no VM,
// thread started (DDE thread start).
struct EventFaultCase {
    const char* name;
    const char* fault;
    bool inTheRunningIde; // else in the launcher that hands off
};

class EventFault : public testing::TestWithParam<EventFaultCase> {};

TEST_P(EventFault, HandOffLosesNoFile) {
    const EventFaultCase& c = GetParam();
    Desktop desktop = makeDesktop();
    useFaultBuild(desktop, c.inTheRunningIde ? "taviw.exe" : "tavi.exe");
    std::unique_ptr<RunningIde> ide;
    {
        const char* fault = c.inTheRunningIde ? c.fault : nullptr;
        EnvironmentGuard faultOfTheIde(
            std::vector<std::pair<const char*, const char*>>{{"TAVI_FAULT", fault}});
        ide = std::make_unique<RunningIde>(desktop);
    }
    ASSERT_TRUE(ide->ready());
    FinishedRun second =
        runToEnd(faultRun(desktop, "tavi.exe", {"a.java"}, c.inTheRunningIde ? "" : c.fault));
    EXPECT_EQ(second.result.exitCode, 0u) << second.result.out << second.result.err;
    EXPECT_FALSE(second.result.timedOut);
    waitForRecord(
        desktop,
        [&](const std::vector<VmEvent>& events) {
            return !commandsRun(events, ide->pid()).empty() || createdVm(events, second.pid);
        },
        10000);
    Sleep(500);
    RunResult ended = ide->stop();
    EXPECT_EQ(ended.exitCode, 0u);
    std::vector<VmEvent> events = desktop.record();
    std::vector<std::string> handedOver = commandsRun(events, ide->pid());
    std::vector<std::string> ownArguments = vmMainArguments(eventsOf(events, second.pid));
    bool reachedTheIde =
        handedOver == std::vector<std::string>{openCommand(desktop.start + "\\a.java")};
    bool keptForItsOwn = ownArguments == std::vector<std::string>{"a.java"};
    EXPECT_TRUE(reachedTheIde != keptForItsOwn)
        << "handed over: " << handedOver.size() << ", own launch: " << ownArguments.size();
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventFault,
    testing::Values(EventFaultCase{"ide_without_main_returned", "createEvent:1", true},
                    EventFaultCase{"ide_without_search_done", "createEvent:2", true},
                    EventFaultCase{"ide_without_no_vm", "createEvent:3", true},
                    EventFaultCase{"ide_without_thread_started", "createEvent:4", true},
                    EventFaultCase{"launcher_without_search_done", "createEvent:2", false},
                    EventFaultCase{"launcher_without_no_vm", "createEvent:3", false}),
    [](const testing::TestParamInfo<EventFaultCase>& info) { return info.param.name; });

// The Java home comes from the IDE's tavi.conf and is written into kaln.conf
// and tavi.conf. When a step of that fails, neither file changes, the
// registry keeps the Java home instead, and the compiler runs.
struct RewriteFaultCase {
    const char* name;
    std::string fault;
    bool workFileLeft;
    bool storedInRegistry;
};

class RewriteFault : public testing::TestWithParam<RewriteFaultCase> {};

TEST_P(RewriteFault, LeavesTheFilesAsTheyWere) {
    const RewriteFaultCase& c = GetParam();
    RegistryValueGuard stored(HKEY_CURRENT_USER, javaHomeKey, "");
    deleteRegistryValue(HKEY_CURRENT_USER, javaHomeKey, "");
    Desktop desktop = makeDesktop();
    installLauncher(desktop.installation, "kaln.exe");
    useFaultBuild(desktop, "kaln.exe");
    std::string kalnConf = desktop.installation.bin + "\\kaln.conf";
    std::string kalnText = "# the compiler\r\nSetJavaHome nowhere\r\nSetJavaVM client\r\n";
    std::string taviText = "SetJavaHome " + desktop.installation.jdk + "\r\n";
    writeFile(kalnConf, kalnText);
    writeFile(desktop.conf, taviText);
    FinishedRun outcome = runToEnd(faultRun(desktop, "kaln.exe", {"A.java"}, c.fault));
    EXPECT_EQ(outcome.result.exitCode, 0u) << outcome.result.out << outcome.result.err;
    EXPECT_TRUE(createdVm(desktop.record(), outcome.pid));
    EXPECT_EQ(readFile(kalnConf), kalnText);
    EXPECT_EQ(readFile(desktop.conf), taviText);
    EXPECT_EQ(fileExists(kalnConf + "_bak"), c.workFileLeft);
    EXPECT_EQ(registryString(HKEY_CURRENT_USER, javaHomeKey, ""),
              c.storedInRegistry ? desktop.installation.jdk : "<none>");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RewriteFault,
    testing::Values(
        // On a read-only medium the work file cannot be created; no other
        // name is tried for it.
        RewriteFaultCase{"read_only_medium", "createNew:1:30", false, true},
        RewriteFaultCase{"work_file_write_fails", "write:2", true, true},
        RewriteFaultCase{"work_file_flush_fails", "commit:1", true, true},
        RewriteFaultCase{"work_file_close_fails", "close:4", true, true},
        RewriteFaultCase{"replace_fails", "moveFileEx:1", true, true},
        RewriteFaultCase{"configuration_cannot_be_reread", "readChar:1", true, true},
        RewriteFaultCase{"registry_cannot_be_written_either", "moveFileEx:1;regCreateKeyEx:1", true,
                         false}),
    [](const testing::TestParamInfo<RewriteFaultCase>& info) { return info.param.name; });

// A registry value that cannot be read counts as absent.
TEST(RegistryFault, UnreadableValueIsPassedOver) {
    RegistryValueGuard stored(HKEY_CURRENT_USER, javaHomeKey, "");
    Desktop desktop = makeDesktop();
    std::string other = desktop.installation.root + "\\other-jdk";
    makeFixtureSdk(other);
    setRegistryString(HKEY_CURRENT_USER, javaHomeKey, "", other);
    installLauncher(desktop.installation, "kaln.exe");
    useFaultBuild(desktop, "kaln.exe");
    std::string kalnConf = desktop.installation.bin + "\\kaln.conf";
    writeFile(desktop.conf, "SetJavaHome " + desktop.installation.jdk + "\r\n");
    for (const char* fault : {"regOpenKeyEx:1", "regQueryValueEx:1"}) {
        writeFile(kalnConf, "SetJavaHome nowhere\r\nSetJavaVM client\r\n");
        FinishedRun outcome = runToEnd(faultRun(desktop, "kaln.exe", {}, fault));
        EXPECT_EQ(outcome.result.exitCode, 0u) << fault;
        // The IDE's Java home, not the registry's, was found and written.
        EXPECT_EQ(readFile(kalnConf),
                  "SetJavaHome " + desktop.installation.jdk + "\r\nSetJavaVM client\r\n")
            << fault;
    }
    // Readable, the registry's value wins and no file changes.
    writeFile(kalnConf, "SetJavaHome nowhere\r\nSetJavaVM client\r\n");
    EXPECT_EQ(runToEnd(faultRun(desktop, "kaln.exe", {}, "")).result.exitCode, 0u);
    EXPECT_EQ(readFile(kalnConf), "SetJavaHome nowhere\r\nSetJavaVM client\r\n");
}

// A configuration held open by another process that lets it be read but not
// replaced: the Java home goes to the registry, the file is untouched.
TEST(LockedConfiguration, IsReadButNotReplaced) {
    RegistryValueGuard stored(HKEY_CURRENT_USER, javaHomeKey, "");
    deleteRegistryValue(HKEY_CURRENT_USER, javaHomeKey, "");
    Desktop desktop = makeDesktop();
    installLauncher(desktop.installation, "kaln.exe");
    std::string kalnConf = desktop.installation.bin + "\\kaln.conf";
    std::string kalnText = "SetJavaHome nowhere\r\nSetJavaVM client\r\n";
    writeFile(kalnConf, kalnText);
    writeFile(desktop.conf, "SetJavaHome " + desktop.installation.jdk + "\r\n");
    HANDLE held = CreateFileA(kalnConf.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    FinishedRun outcome = runToEnd(desktopRun(desktop, "kaln.exe", {}));
    CloseHandle(held);
    EXPECT_EQ(outcome.result.exitCode, 0u) << outcome.result.out << outcome.result.err;
    EXPECT_EQ(readFile(kalnConf), kalnText);
    EXPECT_EQ(registryString(HKEY_CURRENT_USER, javaHomeKey, ""), desktop.installation.jdk);
}

// The restart after a browse cannot start: the old process says so and
// goes on with the Java home the user gave; its first saved argument keeps
// the quotes it got for the restart.
TEST(RestartFault, LaunchGoesOnInTheOldProcess) {
    Desktop desktop = makeDesktop();
    writeFile(desktop.conf,
              "SetJavaHome " + desktop.installation.root + "\\nowhere\r\nSetJavaVM client\r\n");
    useFaultBuild(desktop, "taviw.exe");
    RunningProgram launcher(faultRun(desktop, "taviw.exe", {"-multi"}, "execv:1:2"));
    ASSERT_TRUE(browseForJavaHome(desktop, launcher.processId()));
    RunResult result = launcher.finish();
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.err, "_execv() failed, err=2");
    std::vector<VmEvent> own = eventsOf(desktop.record(), launcher.processId());
    std::vector<std::string> options = vmOptions(own);
    ASSERT_FALSE(options.empty());
    std::string first = "-Dide.startingArg0=\"" + desktop.installation.bin + "\\taviw.exe\"";
    EXPECT_NE(std::find(options.begin(), options.end(), first), options.end());
}

// DDE partners that misbehave: one too busy to answer in time is passed
// over; one that dies in the middle of a hand-off does not keep the new
// launcher waiting.
TEST(DdePartnerFault, BusyPartnerIsPassedOver) {
    Desktop desktop = makeDesktop();
    auto peer = startDdePeer(desktop.installation.root + "\\peer.txt", {"busy-ms=8000"});
    FinishedRun outcome = runToEnd(desktopRun(desktop, "tavi.exe", {"a.java"}));
    EXPECT_EQ(outcome.result.exitCode, 0u);
    EXPECT_TRUE(createdVm(desktop.record(), outcome.pid)) << "it started an IDE of its own";
}

TEST(DdePartnerFault, PartnerDyingInTheHandOff) {
    Desktop desktop = makeDesktop();
    std::string peerRecord = desktop.installation.root + "\\peer.txt";
    auto peer = startDdePeer(peerRecord, {"die-after=1"});
    FinishedRun outcome = runToEnd(desktopRun(desktop, "tavi.exe", {"a.java", "b.java", "c.java"}));
    EXPECT_EQ(outcome.result.exitCode, 0u);
    EXPECT_FALSE(outcome.result.timedOut);
    EXPECT_EQ(peer->finish(5000).exitCode, 9u);
}

// A kernel without AddDllDirectory (Windows 7 and Vista without their
// update): the VM is loaded with the older, altered search. Its C run time
// still comes from jre\bin, not from a decoy on PATH, and a library the VM
// loads by bare name later is taken neither from the current directory nor
// from jre\bin, which joined the search for the VM's load alone.
class WithoutAddDllDirectory : public testing::TestWithParam<const char*> {};

TEST_P(WithoutAddDllDirectory, VmFindsItsRunTimeAndTheCurrentDirectoryStaysOut) {
    const std::string program = GetParam();
    FixtureSdk sdk;
    sdk.dependentVm = true;
    sdk.settings = "load-library=tavi_planted.dll\r\n";
    Desktop desktop = makeDesktop("", sdk);
    if (program == "kaln.exe") {
        installLauncher(desktop.installation, program);
        writeFile(desktop.installation.bin + "\\kaln.conf", baseConf(desktop));
    }
    useFaultBuild(desktop, program);
    std::string decoy = standinDirectory() + "\\decoy\\standin_runtime.dll";
    std::string decoys = desktop.installation.root + "\\decoys";
    ASSERT_TRUE(copyFile(decoy, decoys + "\\standin_runtime.dll"));
    ASSERT_TRUE(copyFile(decoy, desktop.start + "\\tavi_planted.dll"));
    ASSERT_TRUE(copyFile(decoy, desktop.installation.jdk + "\\jre\\bin\\tavi_planted.dll"));
    std::vector<std::string> args;
    if (program != "kaln.exe")
        args = {"-nomsgbox", "-multi", "-startingcwd:{start}"};
    ProgramRun run = faultRun(desktop, program, args, "addDllDirectory:1");
    run.setEnv = {{"PATH", decoys + ";" + fixedPath}, {"TAVI_FAULT", "addDllDirectory:1"}};
    FinishedRun outcome = runToEnd(run);
    ASSERT_EQ(outcome.result.exitCode, 0u) << outcome.result.out << outcome.result.err;
    std::vector<VmEvent> own = eventsOf(desktop.record(), outcome.pid);
    const VmEvent* runtime = firstEvent(own, "runtime");
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->fields, std::vector<std::string>{"jre-bin"});
    const VmEvent* load = firstEvent(own, "loadLibrary");
    ASSERT_TRUE(load);
    EXPECT_EQ(load->fields, (std::vector<std::string>{"tavi_planted.dll", "not found"}));
}

INSTANTIATE_TEST_SUITE_P(Launchers, WithoutAddDllDirectory, testing::Values("tavi.exe", "kaln.exe"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, strlen(info.param) - 4);
                         });

} // namespace
