// Hostile inputs to the real launchers: one run of a program, its message
// boxes answered, and the judgement whether what came out is one of the
// outcomes the launchers define.
#pragma once

#include "installation.h"
#include "test_support.h"
#include "vm_record.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

enum class Program { tavi, taviw, kaln };

const char* programName(Program program); // "tavi", ...
std::string programFile(Program program); // "tavi.exe", ...

// Every program the corpora go to.
const std::vector<Program>& allPrograms();

// The ending that a row expects on top of the defined outcomes.
const int anyDefinedEnd = -1;

struct HostileSetup {
    Installation installation;
    std::string conf;  // the configuration the program reads by default
    std::string start; // where the program is started from
};

// A fresh installation with a good configuration for the program and the
// program copied into bin. The fixture SDK's jvm.cfg and the configuration's
// text can be chosen.
HostileSetup makeHostileSetup(Program program, const FixtureSdk& sdk = FixtureSdk(),
                              const std::string* confText = nullptr);

// A directory below start whose path is longer than 300 characters; made
// only by those who need it.
std::string longDirectoryOf(const HostileSetup& setup);

// {jdk}, {bin}, {root}, {start}, {conf}, {long} of the setup, and {sdk}: the
// argument that names the SDK.
std::vector<std::pair<std::string, std::string>> placesOf(const HostileSetup& setup);

// The run of the program with the bench's own arguments in front: the quiet
// shell (tavi, taviw), -nomsgbox (tavi, taviw, unless boxed), the SDK as
// --setjavahome= (unless the arguments place it themselves as "{sdk}") and
// -client. rawTail, when given, is appended to the command line as it is.
// Without giveSdk, no --setjavahome= at all.
ProgramRun hostileRun(const HostileSetup& setup, Program program,
                      const std::vector<std::string>& args, bool boxed = false,
                      const std::string& rawTail = "", bool giveSdk = true);

struct Outcome {
    Program program = Program::tavi;
    bool boxed = false;     // -nomsgbox was not given
    bool helpAsked = false; // a help option among the arguments
    DWORD pid = 0;
    RunResult result;
    std::vector<ProbeReport> boxes; // the message boxes shown, each answered
    bool strangeWindow = false;     // a dialog that is no message box
    DWORD elapsedMs = 0;
    std::vector<VmEvent> ownEvents; // the stand-in VM's record of this process
};

// Runs the program, answers each message box with OK, and ends it after
// limitMs as hung. boxed as given to hostileRun.
Outcome runHostile(const HostileSetup& setup, Program program, const ProgramRun& run,
                   bool boxed = false, DWORD limitMs = 90000);

// What makes the outcome none that the launchers define; empty when it is
// one. expectedEnd, unless anyDefinedEnd, is the exit code required.
std::string undefinedOutcome(const Outcome& outcome, int expectedEnd = anyDefinedEnd);

// A short account of the outcome for the test's output: exit code, time,
// message number and sizes of the streams.
std::string outcomeSummary(const Outcome& outcome);

// A corpus row's checks: prints the summary, expects a defined outcome
// (expectedEnd as for undefinedOutcome) and, unless errHas is empty, errHas
// on standard error.
void expectDefinedOutcome(const Outcome& outcome, int expectedEnd, const std::string& errHas);

// The test name of a row of a case table crossed with the programs.
template <typename Case>
std::string caseAndProgramName(const testing::TestParamInfo<std::tuple<Case, Program>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + programName(std::get<1>(info.param));
}

// Deterministic bytes for the corpora.
std::string pseudoRandomBytes(size_t count, unsigned seed, const std::string& avoid = "");
std::string repeated(const std::string& text, size_t times);
std::string utf16(const std::string& ascii, bool bigEndian);

// A literal's bytes, its NUL bytes among them.
template <size_t N> std::string withNuls(const char (&text)[N]) {
    return std::string(text, N - 1);
}
