/*
 * Builds an IDE installation with its configuration, starts launchers from it and reads what they
 * did from the VM record. makeDesktop fixes the paths the later calls share: desktopRun passes the
 * record's path to the launcher, and waitForRecord polls that same file. RunningIde adds a stop
 * file that ends its VM's wait. The rest drives dialogs, a DDE peer and the file type keys.
 */
#include "desktop_support.h"

#include "registry_fixture.h"

std::vector<std::pair<std::string, std::string>> Desktop::places() const {
    return {{"jdk", installation.jdk},
            {"bin", installation.bin},
            {"root", installation.root},
            {"start", start}};
}

std::string baseConf(const Desktop& desktop) {
    return "SetJavaHome " + desktop.installation.jdk + "\r\nSetJavaVM client\r\n";
}

Desktop makeDesktop(const std::string& confLines, const FixtureSdk& sdk) {
    Desktop desktop;
    desktop.installation = makeInstallation(sdk);
    desktop.start = desktop.installation.root + "\\work";
    makeDirectories(desktop.start);
    desktop.conf = desktop.installation.bin + "\\tavi.conf";
    // Only the caller's lines are expanded, and places() hands out start, so start has to be set
    // before this.
    writeFile(desktop.conf, baseConf(desktop) + expand(confLines, desktop.places()));
    installLauncher(desktop.installation, "taviw.exe");
    installLauncher(desktop.installation, "tavi.exe");
    return desktop;
}

ProgramRun desktopRun(const Desktop& desktop, const std::string& program,
                      const std::vector<std::string>& args, const std::string& standin) {
    ProgramRun run;
    run.program = desktop.installation.bin + "\\" + program;
    run.args = expand(args, desktop.places());
    run.workDir = desktop.start;
    run.vmRecord = desktop.installation.record;
    run.setEnv = {{"PATH", fixedPath}};
    if (!standin.empty())
        run.setEnv.emplace_back("TAVI_STANDIN", standin);
    return run;
}

FinishedRun runToEnd(const ProgramRun& run) {
    RunningProgram program(run);
    FinishedRun finished;
    finished.pid = program.processId();
    finished.result = program.finish(60000);
    return finished;
}

testing::AssertionResult browseForJavaHome(const Desktop& desktop, DWORD pid) {
    std::string process = std::to_string(pid);
    // The order matters: Browse (1001) brings up the file dialog, and picking the file there leads
    // back to a prompt whose OK is button 1.
    if (runProbe({"dialog", process, "click=1001"}).exitCode != 0)
        return testing::AssertionFailure() << "no Java home prompt to browse from";
    std::string javaExe = desktop.installation.jdk + "\\jre\\bin\\java.exe";
    if (runProbe({"opendialog", process, "file=" + javaExe}).exitCode != 0)
        return testing::AssertionFailure() << "no open dialog to pick " << javaExe << " in";
    if (runProbe({"dialog", process, "click=1"}).exitCode != 0)
        return testing::AssertionFailure() << "no prompt to press OK in after the browse";
    return testing::AssertionSuccess();
}

bool waitForRecord(const Desktop& desktop,
                   const std::function<bool(const std::vector<VmEvent>&)>& condition,
                   DWORD timeoutMs) {
    // The whole record is read anew for each check, so events written before the call count too.
    return waitUntil([&] { return condition(desktop.record()); }, timeoutMs);
}

RunningIde::RunningIde(const Desktop& desktop, const std::string& program,
                       const std::vector<std::string>& args, const std::string& standin)
    : desktop_(desktop) {
    // The count tells apart IDEs that share an installation: the first made in this process waits
    // for stop-ide-1, the next for stop-ide-2, so stopping one leaves the other running.
    static int count = 0;
    stopFile_ = desktop.installation.root + "\\stop-ide-" + std::to_string(++count);
    std::string settings = "destroy-until=" + stopFile_;
    if (!standin.empty())
        settings += ";" + standin;
    program_ = std::make_unique<RunningProgram>(desktopRun(desktop, program, args, settings));
}

RunningIde::~RunningIde() {
    if (program_ && !program_->hasEnded())
        stop();
}

bool hasInstanceWindow(DWORD pid) {
    // A null parent walks the top-level windows, each search going on after the last hit. Other
    // launchers may own windows of this class, so the process id decides.
    for (HWND window = FindWindowExA(nullptr, nullptr, "taviW", nullptr); window;
         window = FindWindowExA(nullptr, window, "taviW", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == pid)
            return true;
    }
    return false;
}

bool RunningIde::ready(bool mainMayRun, bool serves) {
    if (!program_->started())
        return false;
    DWORD id = pid();
    if (serves && !waitUntil([&] { return hasInstanceWindow(id); }, 20000, 10))
        return false;
    return waitForRecord(desktop_, [&](const std::vector<VmEvent>& events) {
        for (const VmEvent& event : events)
            if (event.pid == id &&
                (mainMayRun ? event.name == "CallStaticVoidMethod" : event.name == "returned") &&
                event.fields.size() >= 2 && event.fields[1] == "main")
                return true;
        return false;
    });
}

RunResult RunningIde::stop() {
    // The file must come before the wait: destroy-until made the VM hold out for it, and finish
    // would use up its 30 s.
    writeFile(stopFile_, "");
    return program_->finish(30000, "its end once told to stop (DestroyJavaVM waits for that)");
}

std::unique_ptr<RunningProgram> startDdePeer(const std::string& record,
                                             const std::vector<std::string>& options) {
    ProgramRun run;
    run.program = binDirectory() + "\\ddepeer.exe";
    run.args = {"server", record};
    run.args.insert(run.args.end(), options.begin(), options.end());
    run.servesUntilEnded = true;
    auto peer = std::make_unique<RunningProgram>(run);
    // The first text in the record counts as the sign that the peer serves, so a record left by an
    // earlier peer would end this wait at once.
    waitUntil([&] { return !readFile(record).empty(); }, 10000);
    return peer;
}

std::vector<std::string> commandsRun(const std::vector<VmEvent>& events, unsigned long pid) {
    std::vector<std::string> commands;
    // Field 1 holds the method and field 4 the text; the size check keeps both reads in range.
    for (const VmEvent& event : eventsOf(events, pid))
        if (event.name == "CallStaticVoidMethod" && event.fields.size() == 5 &&
            event.fields[1] == "runCommand")
            commands.push_back(event.fields[4]);
    return commands;
}

std::string openCommand(const std::string& path) {
    // The path goes in unescaped: C:\a.java gives Open("C:\a.java").
    return "Open(\"" + path + "\")";
}

const char* const fileTypes[4] = {"Tavrin.javaFile", "Tavrin.jspFile", "Tavrin.tvqFile",
                                  "Tavrin.tvkFile"};

void FileTypeKeys::clear() {
    // HKEY_CLASSES_ROOT merges both hives, so a key left in either would still look registered.
    // Results are ignored because a missing key is a normal case.
    for (const char* type : fileTypes) {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string("SOFTWARE\\Classes\\") + type).c_str());
        RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\Classes\\") + type).c_str());
    }
}

void FileTypeKeys::defineProbe() {
    // The key gets a default value but no Shell\Open\Command from here, so a test can tell whether
    // a launch wrote one.
    setRegistryString(HKEY_CLASSES_ROOT, "Tavrin.javaFile", "", "Java source");
}
