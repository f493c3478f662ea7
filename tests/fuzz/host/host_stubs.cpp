// Host implementations of what the *_win.cpp files provide, enough for the
// portable sources to link and run under the fuzzer.
#include "host_world.h"

#include "deferred_updates.h"
#include "environment.h"
#include "file_system.h"
#include "java_home.h"
#include "launcher.h"
#include "process_end.h"
#include "proxy.h"
#include "registry.h"
#include "system_message.h"
#include "text.h"
#include "user_interface.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// "tools.jarx" is one of "*.jar" through its 8.3 name, "lib.jar;" as well,
// and its ';' ends the list it joins.
const std::vector<FakeDirectoryEntry> fakeDirectoryEntries = {
    {".", "", true, false},
    {"..", "", true, false},
    {"app.jar", "", false, false},
    {"Tools.JAR", "", false, false},
    {"extra.zip", "", false, false},
    {"modules", "", true, false},
    {"classes.jar", "", true, false},
    {".cache", "", true, false},
    {"hidden", "", true, true},
    {"hidden.zip", "", false, true},
    {"notes.txt", "", false, false},
    {"tools.jarx", "TOOLS~1.JAR", false, false},
    {"lib.jar;", "LIB~1.JAR", false, false},
    {"old.zip.bak", "OLDZIP~1.BAK", false, false},
    {"ui", "", true, false},
};

const std::vector<FakeVariable> fakeEnvironment = {
    {"PATH", "C:\\Windows\\system32;C:\\Windows"},
    {"TAVI_USER_HOME", "C:\\Users\\tavi\\.tavi"},
    {"USERPROFILE", "C:\\Users\\tavi"},
    {"HOME", ""},
    {"FERRANT_HOME", "C:\\Ferrant\\"},
    {"QUOTED", "say \"hi\" there"},
};

std::function<bool(const std::string& path)> fakePathExists;
HostCalls hostCalls;

namespace {

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool matchesFrom(const std::string& mask, size_t m, const std::string& name, size_t n) {
    while (m < mask.size()) {
        if (mask[m] == '*') {
            for (size_t rest = n; rest <= name.size(); ++rest)
                if (matchesFrom(mask, m + 1, name, rest))
                    return true;
            return false;
        }
        if (n == name.size())
            return false;
        if (mask[m] != '?' && asciiLower(mask[m]) != asciiLower(name[n]))
            return false;
        ++m;
        ++n;
    }
    return n == name.size();
}

char* copyForCaller(const char* t) {
    size_t n = strlen(t) + 1;
    char* copy = static_cast<char*>(malloc(n));
    memcpy(copy, t, n);
    return copy;
}

} // namespace

bool wildcardMatches(const std::string& mask, const std::string& name) {
    return matchesFrom(mask, 0, name, 0);
}

bool entryMatches(const std::string& mask, const FakeDirectoryEntry& entry) {
    return wildcardMatches(mask, entry.name) ||
           (entry.shortName[0] && wildcardMatches(mask, entry.shortName));
}

const char* fakeVariableValue(const std::string& name) {
    for (const FakeVariable& variable : fakeEnvironment)
        if (equalsIgnoreCase(variable.name, name.c_str()))
            return variable.value;
    return nullptr;
}

[[noreturn]] void endProcess(int exitCode) {
    throw ProcessEnded{exitCode};
}

bool pathExists(const char* path) {
    if (fakePathExists)
        return fakePathExists(path);
    struct stat status;
    return stat(path, &status) == 0;
}

// The mask is the last component; the directory does not matter, every
// directory holds the same entries.
void forEachMatch(const char* pattern, const DirectoryVisit& visit) {
    std::string mask = pattern + fileNameStart(pattern);
    for (const FakeDirectoryEntry& entry : fakeDirectoryEntries)
        if (entryMatches(mask, entry))
            visit(DirectoryEntry{entry.name, entry.shortName, entry.isDirectory, entry.isHidden});
}

// The same entries; a directory outside ASCII is left to forEachMatch, as on
// Windows.
bool forEachAsciiEntry(const char* directory, const DirectoryVisit& visit) {
    for (const char* c = directory; *c; ++c)
        if (static_cast<unsigned char>(*c) >= 0x80)
            return false;
    forEachMatch("*", visit);
    return true;
}

bool isDiskFile(FILE* stream) {
    struct stat status;
    return fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode);
}

// fflush only: reaching the disk is the system's business, and syncing every
// fuzz input would only slow the run.
bool flushToDisk(FILE* stream) {
    return fflush(stream) == 0;
}

// O_EXCL refuses a link at the name, dangling or not.
FILE* createNewFile(const char* path, const char* mode) {
    int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (descriptor < 0)
        return nullptr;
    FILE* stream = fdopen(descriptor, mode);
    if (!stream)
        close(descriptor);
    return stream;
}

bool replaceFile(const char* source, const char* target) {
    struct stat status;
    if (stat(target, &status) == 0 && !(status.st_mode & S_IWUSR))
        return false;
    return rename(source, target) == 0;
}

char* environmentValue(const char* name) {
    const char* value = fakeVariableValue(name);
    return value ? copyForCaller(value) : nullptr;
}

void showMessageBox(const char* text, const char* caption, BoxIcon) {
    if (!text || !caption)
        abort();
    ++hostCalls.messageBoxes;
}

void releaseConsole() {
    ++hostCalls.consolesReleased;
}

// No registry and no user on the host: nothing stored, nothing picked.
char* readRegistryJavaHome() {
    return nullptr;
}
bool writeRegistryJavaHome(const char*) {
    return false;
}
const char* promptForJavaHome() {
    return "";
}
void suggestJavaHome(const char*) {}
char* installerRegistryString(RegistryHive, const char*, const char*) {
    return nullptr;
}
void forEachInstallerSubkey(RegistryHive, const char*, const std::function<void(const char*)>&) {}

// No WinINet on the host: no proxy. applyProxySettings is fuzzed on its own.
void discoverProxy(LaunchConfig&) {}

void allocateConsole() {
    ++hostCalls.consolesAllocated;
}
void redirectOutput(const char* fileName) {
    hostCalls.redirects.push_back(fileName ? fileName : "<none>");
}
void waitForProcess(long, unsigned long) {}

ProcessOutcome runAndWait(char*) {
    return ProcessOutcome{false, 0, 2};
}
char* systemMessageText(unsigned long) {
    return nullptr;
}
