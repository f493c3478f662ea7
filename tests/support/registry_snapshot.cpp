/*
 * Turns a fixed list of registry keys into one text, walking each key depth first with its values
 * before its subkeys. The text holds names, types and raw data, so a changed, added or removed
 * entry shows up when two snapshots are compared as strings.
 */
#include "registry_snapshot.h"

#include "win.h"

#include <cstdio>
#include <vector>

namespace {

// The Java home value and the file types, under every root they reach.
struct WatchedKey {
    HKEY root;
    const char* rootName;
    const char* path;
};

// The same file types are listed under both roots because a class can be registered for the
// machine or for the user alone.
const WatchedKey watchedKeys[] = {
    {HKEY_CURRENT_USER, "HKCU", "Software\\Ferrant"},
    {HKEY_LOCAL_MACHINE, "HKLM", "SOFTWARE\\Classes\\Tavrin.javaFile"},
    {HKEY_LOCAL_MACHINE, "HKLM", "SOFTWARE\\Classes\\Tavrin.jspFile"},
    {HKEY_LOCAL_MACHINE, "HKLM", "SOFTWARE\\Classes\\Tavrin.tvqFile"},
    {HKEY_LOCAL_MACHINE, "HKLM", "SOFTWARE\\Classes\\Tavrin.tvkFile"},
    {HKEY_CURRENT_USER, "HKCU", "Software\\Classes\\Tavrin.javaFile"},
    {HKEY_CURRENT_USER, "HKCU", "Software\\Classes\\Tavrin.jspFile"},
    {HKEY_CURRENT_USER, "HKCU", "Software\\Classes\\Tavrin.tvqFile"},
    {HKEY_CURRENT_USER, "HKCU", "Software\\Classes\\Tavrin.tvkFile"},
};

void describeKey(HKEY key, const std::string& name, std::string& out) {
    out += name + "\n";
    // Large enough for the longest value name the registry allows, 16383 characters, and its
    // terminator.
    char valueName[16384];
    std::vector<BYTE> data(65536);
    for (DWORD i = 0;; ++i) {
        // Both sizes are set anew for each value, since the call overwrites them with the lengths
        // it returned.
        DWORD nameLength = sizeof valueName;
        DWORD size = DWORD(data.size());
        DWORD type = 0;
        if (RegEnumValueA(key, i, valueName, &nameLength, nullptr, &type, data.data(), &size) !=
            ERROR_SUCCESS)
            break;
        char header[64];
        snprintf(header, sizeof header, " type %lu: ", type);
        out += "  [" + std::string(valueName, nameLength) + "]" + header +
               std::string(reinterpret_cast<char*>(data.data()), size) + "\n";
    }
    char subKey[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof subKey;
        if (RegEnumKeyExA(key, i, subKey, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        // A subkey that cannot be opened for reading is left out of the text, its name included.
        HKEY child = nullptr;
        if (RegOpenKeyExA(key, subKey, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            describeKey(child, name + "\\" + subKey, out);
            RegCloseKey(child);
        }
    }
}

} // namespace

std::string launcherRegistrySnapshot() {
    std::string out;
    for (const WatchedKey& watched : watchedKeys) {
        HKEY key = nullptr;
        // A key that does not exist adds nothing, so a test that creates it makes the next
        // snapshot differ.
        if (RegOpenKeyExA(watched.root, watched.path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        describeKey(key, std::string(watched.rootName) + "\\" + watched.path, out);
        RegCloseKey(key);
    }
    return out;
}
