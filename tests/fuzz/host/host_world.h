// The host side of the launchers' Windows seams: the fake machine that the
// stubs answer from, and what the by-design ends of a launcher become.
#pragma once

#include <functional>
#include <string>
#include <vector>

// endProcess throws this instead of ending the process, so that the fuzzer
// goes on with the next input.
struct ProcessEnded {
    int exitCode;
};

struct FakeDirectoryEntry {
    const char* name;
    const char* shortName; // "" for none; patterns match it too
    bool isDirectory;
    bool isHidden;
};

// What forEachMatch and forEachAsciiEntry find in every directory, in this
// order, "." and ".." included, as the system's search returns them.
extern const std::vector<FakeDirectoryEntry> fakeDirectoryEntries;

// The system's wildcards on one name: '*' any run, '?' one character, ASCII
// case ignored.
bool wildcardMatches(const std::string& mask, const std::string& name);

// As the system's search matches an entry: its name or its 8.3 name.
bool entryMatches(const std::string& mask, const FakeDirectoryEntry& entry);

struct FakeVariable {
    const char* name;
    const char* value;
};

// The process environment the stubs show; names compare without regard to
// ASCII case, as on Windows. A fixed one keeps runs reproducible.
extern const std::vector<FakeVariable> fakeEnvironment;
const char* fakeVariableValue(const std::string& name);

// Decides pathExists while set; otherwise the host's file system does.
extern std::function<bool(const std::string& path)> fakePathExists;

// What the stubs were asked for during one input.
struct HostCalls {
    int consolesAllocated = 0;
    std::vector<std::string> redirects;
    int messageBoxes = 0;
    int consolesReleased = 0;
};
extern HostCalls hostCalls;
