// Linked into the fault builds of the launchers (never into the programs
// themselves): before main runs, it replaces entries of the launchers'
// system call tables by wrappers that fail a chosen call, or end the process
// at it, as the environment variable TAVI_FAULT says:
//
//   TAVI_FAULT = rule { ";" rule }
//   rule       = call ":" n [ ":" error ]   the n-th call fails, with that
//                                           error code (errno for C calls)
//              | "kill:" call ":" n          the process ends at the n-th
//                                           call, before it is made
//   call       = a table entry's name (open, createNew, read, readChar,
//                write, close, remove, commit, moveFileEx, regOpenKeyEx,
//                regQueryValueEx, regCreateKeyEx, regSetValueEx, regOpenKey,
//                regCreateKey, loadLibraryEx, addDllDirectory,
//                removeDllDirectory, createProcess, execv, registerClassEx,
//                createWindowEx, createThread, createEvent,
//                alloc)
//              | "write": every call that changes a file (an open for
//                writing, a file's creation, a write, the close of a file
//                opened for writing, commit, moveFileEx, remove)
//
// A killed process ends with exit code 86, as when the machine loses power
// or the user ends the task: nothing after the call runs.
#include "allocation.h"
#include "fault_support.h"
#include "file_calls.h"
#include "system_calls.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Numbers the launchers' system calls and makes chosen ones fail or end the process. While the
// program's globals are set up, the faultInjection object parses the rules, saves the two call
// tables and the allocator, and puts wrappers in their place. Apart from faultFailed, the wrappers
// ask decide, which counts the call and looks for a matching rule; they then report a failure in
// that call's own way or pass the arguments to the saved original. The two stream lists carry
// state between the file wrappers, from open, read and write to faultFailed and faultClose.
struct Rule {
    std::string call;
    // Counts start at 1, so a rule with 0 here, as atol gives for text that is no number, never
    // matches.
    long n;
    bool kill;
    long error; // 0: the call's usual one
};

std::vector<Rule> rules;

// The values index counts and callNames. The trailing underscore keeps an enumerator apart from
// the Windows function or macro of the same name.
enum Call {
    Open,
    CreateNew,
    Read,
    ReadChar,
    Write,
    Close,
    Remove,
    Commit,
    MoveFileEx_,
    RegOpenKeyEx_,
    RegQueryValueEx_,
    RegCreateKeyEx_,
    RegSetValueEx_,
    RegOpenKey_,
    RegCreateKey_,
    LoadLibraryEx_,
    AddDllDirectory_,
    RemoveDllDirectory_,
    CreateProcess_,
    Execv,
    RegisterClassEx_,
    CreateWindowEx_,
    CreateThread_,
    CreateEvent_,
    Alloc,
    callCount
};

// Must keep the order of Call: decide looks a name up by the enumerator's value. With an entry too
// few, the last one would be null and the comparison in decide would read through it.
const char* const callNames[callCount] = {
    "open",           "createNew",       "read",
    "readChar",       "write",           "close",
    "remove",         "commit",          "moveFileEx",
    "regOpenKeyEx",   "regQueryValueEx", "regCreateKeyEx",
    "regSetValueEx",  "regOpenKey",      "regCreateKey",
    "loadLibraryEx",  "addDllDirectory", "removeDllDirectory",
    "createProcess",  "execv",           "registerClassEx",
    "createWindowEx", "createThread",    "createEvent",
    "alloc",
};

// One count for each entry of Call, over the whole process. They are raised with interlocked
// increments, so two threads making the same call get different numbers.
volatile LONG counts[callCount];
volatile LONG writeCount = 0;

// The tables as they were before the wrappers went in. The wrappers must call through these;
// through fileCalls or systemCalls they would reach themselves again without end.
FileCalls realFiles;
SystemCalls realSystem;
void* (*realAllocator)(void*, size_t);
// Streams on which a read or write was made to fail. The C library saw no error on them, so
// faultFailed has to answer from this list.
std::vector<FILE*> failedStreams;
std::vector<FILE*> writtenStreams; // opened for writing: closing one changes a file

// Counts the call; ends the process or says to fail it when a rule says so.
// The error to set, or 0 to make the call.
long decide(Call call, bool changesFile) {
    // Failed calls are numbered too, and a rule fits one number only. After regCreateKey:1 fails
    // the first call, a second one succeeds unless regCreateKey:2 is also given.
    long n = InterlockedIncrement(&counts[call]);
    long writes = changesFile ? InterlockedIncrement(&writeCount) : 0;
    for (const Rule& rule : rules) {
        bool byName = rule.call == callNames[call] && rule.n == n;
        // A rule named write is held against this shared count as well as against faultWrite's
        // own. With write:2, a createNew is change 1 and the first faultWrite after it is change
        // 2, so that write fails although it is only the first by name.
        bool byWrite = changesFile && rule.call == "write" && rule.n == writes;
        if (!byName && !byWrite)
            continue;
        // Ending the process this way runs no exit handlers and flushes no stream buffers, so
        // bytes still buffered by the C library are lost.
        if (rule.kill)
            TerminateProcess(GetCurrentProcess(), killedExitCode);
        // A rule without a code gives -1: not 0, so the wrapper fails the call, and not positive,
        // so errorOr picks the usual code. loadLibraryEx:2:126 gives 126 itself.
        return rule.error ? rule.error : -1;
    }
    return 0;
}

// The rule's error code, or the call's usual one.
long errorOr(long error, long usual) {
    return error > 0 ? error : usual;
}

// The plus sign catches modes such as r+, which write to an existing file; rb has none of the
// three characters and counts as reading.
bool writesFile(const char* mode) {
    return strpbrk(mode, "wa+") != nullptr;
}

void failStream(FILE* file) {
    failedStreams.push_back(file);
}

FILE* faultOpen(const char* path, const char* mode) {
    if (long error = decide(Open, writesFile(mode))) {
        errno = int(errorOr(error, EACCES));
        return nullptr;
    }
    FILE* file = realFiles.open(path, mode);
    // Remembered so that faultClose, which gets no mode, can tell whether this close counts as a
    // change.
    if (file && writesFile(mode))
        writtenStreams.push_back(file);
    return file;
}
FILE* faultCreateNew(const char* path, const char* mode) {
    // Counts as a change whatever the mode says, since the call itself makes a file.
    if (long error = decide(CreateNew, true)) {
        errno = int(errorOr(error, EACCES));
        return nullptr;
    }
    FILE* file = realFiles.createNew(path, mode);
    if (file)
        writtenStreams.push_back(file);
    return file;
}
size_t faultRead(void* buffer, size_t size, size_t count, FILE* file) {
    // The caller sees a short count, as at the end of the file; only faultFailed tells the two
    // apart. The stream's position does not move.
    if (decide(Read, false)) {
        failStream(file);
        return 0;
    }
    return realFiles.read(buffer, size, count, file);
}
int faultReadChar(FILE* file) {
    if (decide(ReadChar, false)) {
        failStream(file);
        return EOF;
    }
    return realFiles.readChar(file);
}
size_t faultWrite(const void* bytes, size_t size, size_t count, FILE* file) {
    // None of the bytes are passed on, so the file lacks this whole block rather than a part of
    // it.
    if (decide(Write, true)) {
        failStream(file);
        return 0;
    }
    return realFiles.write(bytes, size, count, file);
}
int faultFailed(FILE* file) {
    for (FILE* failed : failedStreams)
        if (failed == file)
            return 1;
    return realFiles.failed(file);
}
// Clears the entry instead of erasing it and says whether there was one. The C library may hand
// out the same pointer for a later file, which must not inherit this one's state.
bool forget(std::vector<FILE*>& streams, FILE* file) {
    bool found = false;
    for (FILE*& stream : streams)
        if (stream == file) {
            stream = nullptr;
            found = true;
        }
    return found;
}

// The written mark is taken first because decide needs it to count the close as a change. Even a
// close that is to fail is really made, so the file's handle is released and the file can be moved
// or removed afterwards; only the result becomes EOF.
int faultClose(FILE* file) {
    bool written = forget(writtenStreams, file);
    bool fails = decide(Close, written) != 0;
    forget(failedStreams, file);
    int result = realFiles.close(file);
    return fails ? EOF : result;
}
int faultRemove(const char* path) {
    if (decide(Remove, true))
        return -1;
    return realFiles.remove(path);
}
int faultCommit(int descriptor) {
    if (long error = decide(Commit, true)) {
        errno = int(errorOr(error, EIO));
        return -1;
    }
    return realSystem.commit(descriptor);
}

// For calls that report through GetLastError: sets the code, then hands back the value that means
// failure for that call.
template <typename Result> Result failWith(long error, DWORD usual, Result result) {
    SetLastError(DWORD(errorOr(error, long(usual))));
    return result;
}

BOOL WINAPI faultMoveFileEx(const char* from, const char* to, DWORD flags) {
    if (long error = decide(MoveFileEx_, true))
        return failWith(error, ERROR_ACCESS_DENIED, FALSE);
    return realSystem.moveFileEx(from, to, flags);
}
// Registry functions return their error code instead of setting the last error, so this wrapper
// and the other registry ones return it directly.
LONG WINAPI faultRegOpenKeyEx(HKEY root, const char* path, DWORD options, REGSAM access,
                              HKEY* key) {
    if (long error = decide(RegOpenKeyEx_, false))
        return errorOr(error, ERROR_ACCESS_DENIED);
    return realSystem.regOpenKeyEx(root, path, options, access, key);
}
LONG WINAPI faultRegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type,
                                 BYTE* data, DWORD* size) {
    if (long error = decide(RegQueryValueEx_, false))
        return errorOr(error, ERROR_ACCESS_DENIED);
    return realSystem.regQueryValueEx(key, name, reserved, type, data, size);
}
LONG WINAPI faultRegCreateKeyEx(HKEY root, const char* path, DWORD reserved, char* className,
                                DWORD options, REGSAM access, SECURITY_ATTRIBUTES* security,
                                HKEY* key, DWORD* disposition) {
    if (long error = decide(RegCreateKeyEx_, false))
        return errorOr(error, ERROR_ACCESS_DENIED);
    return realSystem.regCreateKeyEx(root, path, reserved, className, options, access, security,
                                     key, disposition);
}
LONG WINAPI faultRegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type,
                               const BYTE* data, DWORD size) {
    if (long error = decide(RegSetValueEx_, false))
        return errorOr(error, ERROR_ACCESS_DENIED);
    return realSystem.regSetValueEx(key, name, reserved, type, data, size);
}
LONG WINAPI faultRegOpenKey(HKEY root, const char* path, HKEY* key) {
    if (long error = decide(RegOpenKey_, false))
        return errorOr(error, ERROR_ACCESS_DENIED);
    return realSystem.regOpenKey(root, path, key);
}
LONG WINAPI faultRegCreateKey(HKEY root, const char* path, HKEY* key) {
    if (long error = decide(RegCreateKey_, false))
        return errorOr(error, ERROR_ACCESS_DENIED);
    return realSystem.regCreateKey(root, path, key);
}
HMODULE WINAPI faultLoadLibraryEx(const char* path, HANDLE file, DWORD flags) {
    if (long error = decide(LoadLibraryEx_, false))
        return failWith<HMODULE>(error, ERROR_MOD_NOT_FOUND, nullptr);
    return realSystem.loadLibraryEx(path, file, flags);
}
DLL_DIRECTORY_COOKIE WINAPI faultAddDllDirectory(const wchar_t* directory) {
    if (long error = decide(AddDllDirectory_, false))
        return failWith<DLL_DIRECTORY_COOKIE>(error, ERROR_PROC_NOT_FOUND, nullptr);
    return realSystem.addDllDirectory(directory);
}
BOOL WINAPI faultRemoveDllDirectory(DLL_DIRECTORY_COOKIE cookie) {
    if (long error = decide(RemoveDllDirectory_, false))
        return failWith(error, ERROR_PROC_NOT_FOUND, FALSE);
    return realSystem.removeDllDirectory(cookie);
}
BOOL WINAPI faultCreateProcess(const char* application, char* commandLine,
                               SECURITY_ATTRIBUTES* process, SECURITY_ATTRIBUTES* thread,
                               BOOL inherit, DWORD flags, void* environment, const char* directory,
                               STARTUPINFOA* startup, PROCESS_INFORMATION* info) {
    // The failure leaves info unwritten, so the caller gets no process or thread handles to close.
    if (long error = decide(CreateProcess_, false))
        return failWith(error, ERROR_FILE_NOT_FOUND, FALSE);
    return realSystem.createProcess(application, commandLine, process, thread, inherit, flags,
                                    environment, directory, startup, info);
}
// Returns only on failure, since a successful _execv replaces the process.
intptr_t faultExecv(const char* path, char* const* args) {
    if (long error = decide(Execv, false)) {
        errno = int(errorOr(error, ENOENT));
        return -1;
    }
    return realSystem.execv(path, args);
}
ATOM WINAPI faultRegisterClassEx(const WNDCLASSEXA* windowClass) {
    if (long error = decide(RegisterClassEx_, false))
        return failWith<ATOM>(error, ERROR_NOT_ENOUGH_MEMORY, 0);
    return realSystem.registerClassEx(windowClass);
}
HWND WINAPI faultCreateWindowEx(DWORD extendedStyle, const char* className, const char* title,
                                DWORD style, int x, int y, int width, int height, HWND parent,
                                HMENU menu, HINSTANCE instance, void* parameter) {
    if (long error = decide(CreateWindowEx_, false))
        return failWith<HWND>(error, ERROR_NOT_ENOUGH_MEMORY, nullptr);
    return realSystem.createWindowEx(extendedStyle, className, title, style, x, y, width, height,
                                     parent, menu, instance, parameter);
}
HANDLE WINAPI faultCreateThread(SECURITY_ATTRIBUTES* security, SIZE_T stackSize,
                                LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                                DWORD* threadId) {
    if (long error = decide(CreateThread_, false))
        return failWith<HANDLE>(error, ERROR_NOT_ENOUGH_MEMORY, nullptr);
    return realSystem.createThread(security, stackSize, start, parameter, flags, threadId);
}
HANDLE WINAPI faultCreateEvent(SECURITY_ATTRIBUTES* security, BOOL manualReset, BOOL initialState,
                               const char* name) {
    if (long error = decide(CreateEvent_, false))
        return failWith<HANDLE>(error, ERROR_NOT_ENOUGH_MEMORY, nullptr);
    return realSystem.createEvent(security, manualReset, initialState, name);
}
void* faultAllocator(void* block, size_t size) {
    // The block passed in is neither freed nor changed when the call fails.
    if (decide(Alloc, false))
        return nullptr;
    return realAllocator(block, size);
}

// Splits at semicolons. In moveFileEx:1;regCreateKeyEx:1 the first rule is the 12 characters
// before the semicolon and the next starts at 13; the last has no semicolon and runs to the end. A
// piece without a colon is skipped.
void parseRules(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        std::string rule = text.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        bool kill = rule.rfind("kill:", 0) == 0;
        if (kill)
            rule = rule.substr(5);
        size_t colon = rule.find(':');
        if (colon == std::string::npos)
            continue;
        size_t second = rule.find(':', colon + 1);
        // atol stops at the second colon: loadLibraryEx:1:126 gives n 1 and error 126. Base 0 lets
        // the code be written in hexadecimal with 0x.
        Rule parsed{rule.substr(0, colon), atol(rule.c_str() + colon + 1), kill,
                    second == std::string::npos ? 0
                                                : strtol(rule.c_str() + second + 1, nullptr, 0)};
        rules.push_back(parsed);
    }
}

// Its one object is defined last, so the rules and stream lists above are already constructed when
// this constructor fills them.
struct FaultInjection {
    FaultInjection() {
        char text[4096];
        DWORD length = GetEnvironmentVariableA("TAVI_FAULT", text, sizeof text);
        // The length is 0 when the variable is unset or empty, and at least the buffer's size when
        // the text does not fit. In both cases the tables stay as they are.
        if (length == 0 || length >= sizeof text)
            return;
        parseRules(std::string(text, length));
        realFiles = fileCalls;
        realSystem = systemCalls;
        realAllocator = memoryAllocator;
        // The entries go in by position and must follow the members' order in FileCalls and
        // SystemCalls. Some neighbours have the same signature, such as faultOpen and
        // faultCreateNew, so the compiler would accept them swapped.
        fileCalls = FileCalls{faultOpen,  faultCreateNew, faultRead,  faultReadChar,
                              faultWrite, faultFailed,    faultClose, faultRemove};
        systemCalls =
            SystemCalls{faultCommit,          faultMoveFileEx,         faultRegOpenKeyEx,
                        faultRegQueryValueEx, faultRegCreateKeyEx,     faultRegSetValueEx,
                        faultRegOpenKey,      faultRegCreateKey,       faultLoadLibraryEx,
                        faultAddDllDirectory, faultRemoveDllDirectory, faultCreateProcess,
                        faultExecv,           faultRegisterClassEx,    faultCreateWindowEx,
                        faultCreateThread,    faultCreateEvent};
        memoryAllocator = faultAllocator;
    }
} faultInjection;

} // namespace
