#include "standin_support.h"

#include "win.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// The thread that owns a critical section may enter it again. The code needs that: functions that
// hold a StateLock call record(), which enters it once or twice more.
CRITICAL_SECTION section;
// Runs when the DLL is loaded, before any thread can call in.
struct SectionSetUp {
    SectionSetUp() { InitializeCriticalSection(&section); }
} sectionSetUp;

StandinSettings loaded;
// Kept apart from the settings themselves, because settings left at their defaults look the same
// as settings not read yet.
bool settingsRead = false;
HANDLE recordFile = INVALID_HANDLE_VALUE;
// Set together with recordFile: record() tests only the file handle before it waits on this mutex,
// so openRecord() must set both or end the process.
HANDLE recordMutex = nullptr;

// Without the "\\?\" form CreateFileA refuses paths of MAX_PATH and more.
std::string openablePath(std::string path) {
    // The "\\?\" form turns off the system's own path parsing, so slashes must be backslashes
    // before the prefix goes on.
    for (char& c : path)
        if (c == '/')
            c = '\\';
    // MAX_PATH is 260, so the prefix is used from 248 characters on. It goes on paths with a drive
    // and a root, such as C:\a; a relative or a UNC path is returned without it.
    if (path.size() >= MAX_PATH - 12 && path.size() > 2 && path[1] == ':' && path[2] == '\\')
        return "\\\\?\\" + path;
    return path;
}

// The settings or the record themselves are wrong: nothing can be recorded.
[[noreturn]] void failUnrecorded(const std::string& message) {
    fputs(("stand-in VM: " + message + "\n").c_str(), stderr);
    endProcess(99);
}

std::string trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

long number(const std::string& source, const std::string& entry, const std::string& value) {
    char* end = nullptr;
    errno = 0;
    long result = strtol(value.c_str(), &end, 10);
    // Three tests, because strtol gives 0 for empty text, stops quietly at the first foreign
    // character and reports overflow only in errno. "-4" passes; "12x" leaves end at the x and is
    // refused.
    if (value.empty() || *end || errno)
        failUnrecorded(source + ": not a number: " + entry);
    return result;
}

std::vector<std::string> names(const std::string& value) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        if (comma == std::string::npos)
            comma = value.size();
        std::string name = trimmed(value.substr(start, comma - start));
        if (!name.empty())
            result.push_back(name);
        // For "a,,b" start goes 0, 2, 3 and then 5, which is past the size of 4 and ends the loop.
        // The empty name in the middle is dropped, so the result is a and b.
        start = comma + 1;
    }
    return result;
}

void apply(StandinSettings& s, const std::string& source, const std::string& entry) {
    std::string line = trimmed(entry);
    if (line.empty() || line[0] == '#')
        return;
    size_t equals = line.find('=');
    if (equals == std::string::npos)
        failUnrecorded(source + ": not key=value: " + line);
    std::string key = trimmed(line.substr(0, equals));
    std::string value = trimmed(line.substr(equals + 1));
    auto num = [&] { return number(source, line, value); };
    if (key == "record") {
        s.record = value;
    } else if (key == "print") {
        s.print = num() != 0;
    } else if (key == "create-result") {
        s.createResultSet = true;
        s.createResult = num();
    } else if (key == "missing-class") {
        s.missingClasses = names(value);
    } else if (key == "missing-method") {
        s.missingMethods = names(value);
    } else if (key == "array-fails") {
        s.arrayFails = num() != 0;
    } else if (key == "string-fails") {
        s.stringFails = num();
    } else if (key == "main-sleep") {
        s.main.sleepMs = num();
    } else if (key == "main-exit") {
        s.main.exits = true;
        s.main.exitCode = num();
    } else if (key == "main-throw") {
        s.main.throws = value;
    } else if (key == "main-behaviour-class") {
        s.mainBehaviourClass = value;
    } else if (key == "command-sleep") {
        s.command.sleepMs = num();
    } else if (key == "command-exit") {
        s.command.exits = true;
        s.command.exitCode = num();
    } else if (key == "command-throw") {
        s.command.throws = value;
    } else if (key == "destroy-wait") {
        s.destroyWaitMs = num();
    } else if (key == "destroy-until") {
        s.destroyUntil = value;
    } else if (key == "thread-wait-limit") {
        s.threadWaitLimitMs = num();
    } else if (key == "record-library") {
        s.recordLibrary = num() != 0;
    } else if (key == "load-library") {
        s.loadLibrary = value;
    } else if (key == "record-handles") {
        s.recordHandles = num() != 0;
    } else if (key == "start-child") {
        s.startChild = value;
    } else if (key == "record-times") {
        s.recordTimes = num() != 0;
    } else {
        // A mistyped key would otherwise leave a test checking the default.
        failUnrecorded(source + ": unknown setting: " + line);
    }
}

std::string moduleDirectory() {
    std::string file = modulePath();
    size_t slash = file.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

std::string fileText(const std::string& path) {
    HANDLE file = CreateFileA(openablePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened reads as empty, so without a standin.ini the defaults stay in
    // place.
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

void openRecord(const std::string& path) {
    // Append-only access: the processes of a launch share the file.
    recordFile = CreateFileA(openablePath(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION file;
    if (recordFile == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(recordFile, &file))
        failUnrecorded("cannot open the record " + path + " (error " +
                       std::to_string(GetLastError()) + ")");
    // Built from the volume's serial number and the file's index, so processes that reach one file
    // by different paths still share one mutex. "Local\" keeps the name within the session.
    char name[80];
    snprintf(name, sizeof name, "Local\\tavi-standin-record-%08lX-%08lX%08lX",
             file.dwVolumeSerialNumber, file.nFileIndexHigh, file.nFileIndexLow);
    recordMutex = CreateMutexA(nullptr, FALSE, name);
    if (!recordMutex)
        failUnrecorded("cannot create the mutex " + std::string(name) + " (error " +
                       std::to_string(GetLastError()) + ")");
}

// QueryPerformanceCounter counts for the whole machine, so that another
// process (the benchmark) can set the moment against its own.
std::string countedMs() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    char text[32];
    snprintf(text, sizeof text, "%.3f",
             1000.0 * double(counter.QuadPart) / double(frequency.QuadPart));
    return text;
}

void applyAll(StandinSettings& s, const std::string& source, const std::string& text, char end) {
    size_t start = 0;
    while (start < text.size()) {
        // The last entry needs no separator after it. A carriage return left at the end of a line
        // is taken off by trimmed() in apply().
        size_t stop = text.find(end, start);
        if (stop == std::string::npos)
            stop = text.size();
        apply(s, source, text.substr(start, stop - start));
        start = stop + 1;
    }
}

} // namespace

std::string modulePath() {
    // The module is found by the address of this function, which gives the DLL; a null module
    // would give the path of the launcher's executable.
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&modulePath), &module);
    std::vector<char> path(32768);
    DWORD length = GetModuleFileNameA(module, path.data(), DWORD(path.size()));
    return std::string(path.data(), length);
}

StateLock::StateLock() {
    EnterCriticalSection(&section);
}
StateLock::~StateLock() {
    LeaveCriticalSection(&section);
}

const StandinSettings& settings() {
    StateLock lock;
    if (!settingsRead) {
        // The file goes first because apply() overwrites: a key given in both places ends with the
        // environment's value. A list is replaced as a whole, not extended.
        std::string ini = moduleDirectory() + "\\standin.ini";
        applyAll(loaded, ini, fileText(ini), '\n');
        std::vector<char> value(32768);
        DWORD length = GetEnvironmentVariableA("TAVI_STANDIN", value.data(), DWORD(value.size()));
        // The length is 0 for an unset variable and the size needed for one too long for the
        // buffer; in neither case is there text to apply.
        if (length > 0 && length < value.size())
            applyAll(loaded, "TAVI_STANDIN", std::string(value.data(), length), ';');
        settingsRead = true;
    }
    // Callers use the reference without the lock. That works because nothing writes to the
    // structure once settingsRead is set.
    return loaded;
}

std::string escapeField(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string escaped;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        // Escaping tab and line feed keeps one event on one line, and escaping the backslash keeps
        // the text reversible: a tab becomes \x09, a backslash \x5C.
        if (byte < 0x20 || byte > 0x7E || byte == '\\') {
            escaped += "\\x";
            escaped += digits[byte >> 4];
            escaped += digits[byte & 15];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void record(const std::vector<std::string>& event) {
    const StandinSettings& s = settings();
    if (s.record.empty())
        return;
    std::string line =
        std::to_string(GetCurrentProcessId()) + '\t' + std::to_string(GetCurrentThreadId());
    for (const std::string& field : event)
        line += '\t' + escapeField(field);
    StateLock lock;
    if (recordFile == INVALID_HANDLE_VALUE)
        openRecord(s.record);
    // Wine makes an append a seek to the end and a write, which two processes
    // can interleave: a mutex named after the file keeps them apart.
    WaitForSingleObject(recordMutex, INFINITE); // an abandoned one is ours as well
    // Stamped while the record is held, so that the times keep the lines' order.
    if (s.recordTimes)
        line += "\tt=" + countedMs();
    line += '\n';
    // Unbuffered: a launcher killed right after this still leaves the line.
    DWORD written = 0;
    WriteFile(recordFile, line.data(), DWORD(line.size()), &written, nullptr);
    ReleaseMutex(recordMutex);
}

void say(const std::string& line) {
    if (!settings().print)
        return;
    StateLock lock;
    // Through the C run time the launcher shares, so that its own buffered
    // lines and these keep their order.
    fputs(("[stand-in VM] " + line + "\n").c_str(), stdout);
    fflush(stdout);
}

void failLoudly(const std::string& message, const std::vector<std::string>& event) {
    record(event);
    fputs(message.c_str(), stderr);
    endProcess(99);
}

void endProcess(long exitCode) {
    // System.exit flushes the streams of the C run time it shares with the
    // launcher.
    fflush(nullptr);
    ExitProcess(UINT(exitCode));
}

std::string libraryLoadedFrom(const std::string& name) {
    // The library is not freed again and stays loaded for the rest of the process.
    HMODULE module = LoadLibraryA(name.c_str());
    if (!module)
        return "not found";
    std::vector<char> path(32768);
    DWORD length = GetModuleFileNameA(module, path.data(), DWORD(path.size()));
    return std::string(path.data(), length);
}

std::string hex8(long value) {
    // The cast prints a negative value as its 32-bit pattern: -2 becomes 0xFFFFFFFE.
    char text[16];
    snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
    return text;
}

bool pathExists(const std::string& path) {
    // True for a directory as well as for a file.
    return GetFileAttributesA(openablePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
