// Support for the system tests: files, directories and programs, driven
// through the Windows API as a user's shell would drive them.
#pragma once

#include "string_array.h"
#include "test_limits.h"
#include "win.h"

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The directory that holds the test programs and the launchers.
std::string binDirectory();

// A fresh directory for one test, below the build tree's test-work folder.
// It goes at the end of a test that passed; a failed test's stays for a look.
std::string freshTestDirectory();
// The test program's main, at the end of a test: removes the directory made
// for it when it passed.
void endTestDirectory(bool passed);

// The path up to its last backslash (not a double-byte character's second
// byte); "" without one.
std::string parentOf(const std::string& path);

// Directories and files; paths of any length (long ones through "\\?\").
bool makeDirectories(const std::string& path);
bool writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
bool copyFile(const std::string& from, const std::string& to);
void removeTree(const std::string& path);

// The Microsoft C run time's rule for one argument on a command line, by
// character of the ANSI code page.
std::string quoteArgument(const std::string& argument);

struct ProgramRun {
    std::string program;
    std::vector<std::string> args;
    std::string workDir; // empty: the test's own
    std::vector<std::pair<std::string, std::string>> setEnv;
    std::vector<std::string> unsetEnv;
    std::string commandLine; // used as it is when set, in place of program and args
    // The same in UTF-16, for names that the ANSI code page cannot hold;
    // used in place of commandLine when set. Without a program, its first
    // argument names the program.
    std::wstring wideCommandLine;
    // Started as the Windows shell starts a program: without standard handles
    // of the caller's (nothing is captured then).
    bool likeTheShell = false;
    // The stand-in VM's record that the program's VM writes: a program that
    // hangs is reported with its last events there.
    std::string vmRecord;
    // The file that the program's standard output and error both go to, as
    // after "> file 2>&1" (nothing is captured then); none when empty.
    std::string outputFile;
    // A program that serves until the test ends it (a DDE partner, say):
    // ending it when it goes out of scope is no fault.
    bool servesUntilEnded = false;
};

// The command line a run starts with: its own, else the quoted program and
// arguments.
std::string commandLineOf(const ProgramRun& run);

struct RunResult {
    DWORD exitCode = 0;
    std::string out;
    std::string err;
    bool timedOut = false;
};

// A program started with its standard output and error captured. One still
// running when it goes out of scope is ended, and unless it serves until
// ended, that is a failure of the test naming it.
class RunningProgram {
  public:
    explicit RunningProgram(const ProgramRun& run);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD processId() const { return processId_; }
    bool hasEnded() const;
    // Waits for the end, at most timeoutMs and within the test's budget, and
    // collects it. A program still running then is ended, and the test fails
    // with its name, what the test waited for (waitingFor) and what the
    // program had done so far.
    RunResult finish(DWORD timeoutMs = 30000, const std::string& waitingFor = "its end");
    // Ends a program that runs until the test ends it.
    void end();

  private:
    std::string hangReport(const RunResult& result, DWORD limitMs,
                           const std::string& waitingFor) const;

    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
    std::string name_;
    std::string commandLine_;
    std::string vmRecord_;
    bool servesUntilEnded_ = false;
    HANDLE drainers_[2] = {nullptr, nullptr}; // threads reading output and error
    std::string captured_[2];
};

RunResult runProgram(const ProgramRun& run, DWORD timeoutMs = 30000,
                     const std::string& waitingFor = "its end");

// What winprobe reported: its exit code and its "key=value" facts, unescaped.
struct ProbeReport {
    DWORD exitCode = 0;
    std::vector<std::pair<std::string, std::string>> facts;
    std::string value(const std::string& key) const;
    std::vector<std::string> values(const std::string& key) const;
};

// The facts of a run's output, one "key=value" line each.
ProbeReport probeReport(const RunResult& result);
ProbeReport runProbe(const std::vector<std::string>& args);
ProbeReport probeBox(DWORD processId, const std::string& press = "OK");

// Runs a program that shows one message box: reports the box, presses OK and
// collects the program's end.
struct BoxedRun {
    RunResult result;
    ProbeReport box;
};
BoxedRun runAnsweringBox(const ProgramRun& run);

// The entries of a string array, in order; the same joined, each in brackets.
std::vector<std::string> entriesOf(const StringArray& array);
std::string bracketed(const StringArray& array);

// The text, or "<none>" for none.
std::string textOrNone(const char* t);

// Replaces every "{name}" in text by its value.
std::string expand(std::string text,
                   const std::vector<std::pair<std::string, std::string>>& values);
std::vector<std::string> expand(const std::vector<std::string>& texts,
                                const std::vector<std::pair<std::string, std::string>>& values);

// How often part occurs in text, overlaps counted.
size_t occurrences(const std::string& text, const std::string& part);

// Polls until done() holds, at most timeoutMs and within the test's budget;
// whether it held.
bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs = 20000, DWORD intervalMs = 20);

// The system's own text for an error code, with its CR LF; "" for none.
std::string systemText(DWORD error);

// Sets environment variables of the test process (nullptr unsets one) and
// puts them back when it goes out of scope.
class EnvironmentGuard {
  public:
    explicit EnvironmentGuard(const std::vector<std::pair<const char*, const char*>>& settings);
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

  private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};
