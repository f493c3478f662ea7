// Support for the tests of the shell integration: IDE launchers with their
// DDE thread, file types and update process, in a Wine prefix of their own
// where one test runs at a time (a broadcast reaches every window there).
#pragma once

#include "installation.h"
#include "test_support.h"
#include "vm_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Desktop {
    Installation installation;
    std::string start; // the user's directory, below the installation
    std::string conf;  // bin\tavi.conf
    std::vector<VmEvent> record() const { return readVmRecord(installation.record); }
    std::vector<std::pair<std::string, std::string>> places() const;
};

// "SetJavaHome <jdk>" and "SetJavaVM client", each with its CR LF.
std::string baseConf(const Desktop& desktop);

// A fresh installation whose tavi.conf is baseConf, with more lines after.
Desktop makeDesktop(const std::string& confLines = "", const FixtureSdk& sdk = FixtureSdk());

// A launcher of the installation started from the user's directory;
// standin holds stand-in VM settings for this process alone.
ProgramRun desktopRun(const Desktop& desktop, const std::string& program,
                      const std::vector<std::string>& args, const std::string& standin = "");

// A launcher run to its end (at most 60 s): its process id and its result.
struct FinishedRun {
    DWORD pid = 0;
    RunResult result;
};
FinishedRun runToEnd(const ProgramRun& run);

// Answers the Java home prompt of the launcher process pid as a user who
// browses does: Browse, the fixture SDK's jre\bin\java.exe in the open
// dialog, OK. Fails naming the step whose window did not come.
testing::AssertionResult browseForJavaHome(const Desktop& desktop, DWORD pid);

// Polls the record until a condition holds, at most timeoutMs.
bool waitForRecord(const Desktop& desktop,
                   const std::function<bool(const std::vector<VmEvent>&)>& condition,
                   DWORD timeoutMs = 20000);

// Whether the launcher process pid has made its instance window. The window
// comes while the configuration is read; it serves from the VM's start.
bool hasInstanceWindow(DWORD pid);

// An IDE that runs: its main has returned and its other threads keep it
// alive (DestroyJavaVM waits) until stop().
class RunningIde {
  public:
    RunningIde(const Desktop& desktop, const std::string& program = "taviw.exe",
               const std::vector<std::string>& args = {}, const std::string& standin = "");
    ~RunningIde();
    // Waits until main was called (returned too, unless mainMayRun), and
    // unless it has no shell integration, until it serves hand-offs.
    bool ready(bool mainMayRun = false, bool serves = true);
    DWORD pid() const { return program_->processId(); }
    RunResult stop();

  private:
    const Desktop& desktop_;
    std::string stopFile_;
    std::unique_ptr<RunningProgram> program_;
};

// A DDE partner of the test bench (ddepeer server) with its options, once it
// serves; it records what it receives in record.
std::unique_ptr<RunningProgram> startDdePeer(const std::string& record,
                                             const std::vector<std::string>& options);

// The texts that reached the IDE's runCommand in that process, in order.
std::vector<std::string> commandsRun(const std::vector<VmEvent>& events, unsigned long pid);

// "Open(\"<path>\")".
std::string openCommand(const std::string& path);

// The IDE's file types, as named below the Classes keys.
extern const char* const fileTypes[4];

// The file type keys below HKLM\SOFTWARE\Classes and HKCU\Software\Classes
// (HKEY_CLASSES_ROOT shows both) are removed when made and when destroyed.
class FileTypeKeys {
  public:
    FileTypeKeys() { clear(); }
    ~FileTypeKeys() { clear(); }
    static void clear();
    // Only the probe key, as where the types were registered before.
    static void defineProbe();
};
