#include "desktop_support.h"

#include "registry_fixture.h"

const char* const fixedPath = R"(C:\windows\system32;C:\windows)";

std::vector<std::pair<std::string, std::string>> Desktop::places() const {
    return {{"jdk", installation.jdk},
            {"bin", installation.bin},
            {"root", installation.root},
            {"start", start}};
}

Desktop makeDesktop(const std::string& confLines, const FixtureSdk& sdk) {
    Desktop desktop;
    desktop.installation = makeInstallation(sdk);
    desktop.start = desktop.installation.root + "\\work";
    makeDirectories(desktop.start);
    desktop.conf = desktop.installation.bin + "\\tavi.conf";
    writeFile(desktop.conf, "SetJavaHome " + desktop.installation.jdk + "\r\nSetJavaVM client\r\n" +
                                expand(confLines, desktop.places()));
    installLauncher(desktop.installation, "taviw.exe");
    installLauncher(desktop.installation, "tavi.exe");
    return desktop;
}

ProgramRun desktopRun(const Desktop& desktop, const std::string& program,
                      const std::vector<std::string>& args, const std::string& standin) {
    ProgramRun run;
    run.program = desktop.installation.bin + "\\" + program;
    for (const std::string& arg : args)
        run.args.push_back(expand(arg, desktop.places()));
    run.workDir = desktop.start;
    run.setEnv = {{"PATH", fixedPath}};
    if (!standin.empty())
        run.setEnv.emplace_back("TAVI_STANDIN", standin);
    return run;
}

bool waitForRecord(const Desktop& desktop,
                   const std::function<bool(const std::vector<VmEvent>&)>& condition,
                   DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (condition(desktop.record()))
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(20);
    }
}

RunningIde::RunningIde(const Desktop& desktop, const std::string& program,
                       const std::vector<std::string>& args, const std::string& standin)
    : desktop_(desktop) {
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

namespace {

// The DDE thread creates its window beside the main thread's VM start: an
// IDE serves only once the window is there.
bool hasInstanceWindow(DWORD pid) {
    for (HWND window = FindWindowExA(nullptr, nullptr, "taviW", nullptr); window;
         window = FindWindowExA(nullptr, window, "taviW", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == pid)
            return true;
    }
    return false;
}

} // namespace

bool RunningIde::ready(bool mainMayRun, bool serves) {
    if (!program_->started())
        return false;
    DWORD id = pid();
    for (DWORD start = GetTickCount(); serves && !hasInstanceWindow(id); Sleep(10))
        if (GetTickCount() - start > 20000)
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
    writeFile(stopFile_, "");
    return program_->finish();
}

std::unique_ptr<RunningProgram> startDdePeer(const std::string& record,
                                             const std::vector<std::string>& options) {
    ProgramRun run;
    run.program = binDirectory() + "\\ddepeer.exe";
    run.args = {"server", record};
    run.args.insert(run.args.end(), options.begin(), options.end());
    auto peer = std::make_unique<RunningProgram>(run);
    for (int i = 0; i < 500 && readFile(record).empty(); ++i)
        Sleep(20);
    return peer;
}

std::vector<VmEvent> eventsOf(const std::vector<VmEvent>& events, unsigned long pid) {
    std::vector<VmEvent> own;
    for (const VmEvent& event : events)
        if (event.pid == pid)
            own.push_back(event);
    return own;
}

bool createdVm(const std::vector<VmEvent>& events, unsigned long pid) {
    return firstEvent(eventsOf(events, pid), "JNI_CreateJavaVM") != nullptr;
}

std::vector<std::string> commandsRun(const std::vector<VmEvent>& events, unsigned long pid) {
    std::vector<std::string> commands;
    for (const VmEvent& event : eventsOf(events, pid))
        if (event.name == "CallStaticVoidMethod" && event.fields.size() == 5 &&
            event.fields[1] == "runCommand")
            commands.push_back(event.fields[4]);
    return commands;
}

std::string openCommand(const std::string& path) {
    return "Open(\"" + path + "\")";
}

void FileTypeKeys::clear() {
    for (const char* type : {"javaFile", "jspFile", "tvqFile", "tvkFile"}) {
        std::string name = std::string("Tavrin.") + type;
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Classes\\" + name).c_str());
        RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\Classes\\" + name).c_str());
    }
}

void FileTypeKeys::defineProbe() {
    setRegistryString(HKEY_CLASSES_ROOT, "Tavrin.javaFile", "", "Java source");
}
