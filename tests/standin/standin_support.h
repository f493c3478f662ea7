// The stand-in VM's settings, its record and its printed lines.
#pragma once

#include <string>
#include <vector>

// What a static call does once its arguments are recorded.
struct CallBehaviour {
    long sleepMs = 0;
    bool exits = false; // ends the process, as System.exit does
    long exitCode = 0;
    std::string throws; // "<exception class>[: <message>]": pending after the call
};

struct StandinSettings {
    std::string record; // the record's path; empty: no record
    bool print = false;
    bool createResultSet = false;
    long createResult = 0;
    std::vector<std::string> missingClasses; // slash form
    std::vector<std::string> missingMethods;
    bool arrayFails = false;
    long stringFails = 0;           // the failing NewStringUTF or NewString call, from 1; 0: none
    CallBehaviour main;             // a static call of a method named main
    std::string mainBehaviourClass; // when set, main behaves so only in this class
    CallBehaviour command;          // a static call of any other method
    long destroyWaitMs = 0;         // DestroyJavaVM's stand-in for non-daemon threads
    std::string destroyUntil;
    // How long DestroyJavaVM waits for an attached non-daemon thread to detach
    // before it names the thread and ends the process (a real VM waits for ever).
    long threadWaitLimitMs = 10000;
    bool recordLibrary = false; // the library's own path joins the record
    std::string loadLibrary;    // loaded by bare name at creation, as a VM loads its own
    bool recordHandles = false; // whether the standard output and error pass to children
    std::string startChild;     // a command line started at creation, never waited for
    bool recordTimes = false;   // every event ends with the time it was recorded at
};

// Read at the first call: standin.ini beside the DLL, then TAVI_STANDIN's
// "key=value;..." entries over it. A setting it does not know ends the process.
const StandinSettings& settings();

// Guards the record and every piece of state the VM's threads share.
class StateLock {
  public:
    StateLock();
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;
};

// Appends "<pid>\t<tid>\t<event>\t<field>..." to the record, escaped; with
// record-times=1 a last field "t=<ms>" follows.
void record(const std::vector<std::string>& event);

// Bytes below 0x20 or above 0x7E and the backslash as \xHH.
std::string escapeField(const std::string& text);

// A line on standard output when print=1, after the "[stand-in VM] " mark.
void say(const std::string& line);

// Writes the message to standard error, records the event and ends the
// process with exit code 99.
[[noreturn]] void failLoudly(const std::string& message, const std::vector<std::string>& event);

// Ends the process as System.exit would, after the streams are flushed.
[[noreturn]] void endProcess(long exitCode);

// The full path of the stand-in's own DLL.
std::string modulePath();

// Loads the library by its bare name: the full path it came from, or
// "not found".
std::string libraryLoadedFrom(const std::string& name);

std::string hex8(long value); // 0x%08lX
bool pathExists(const std::string& path);
