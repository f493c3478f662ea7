#include "java_home.h"
#include "registry.h"

#include "allocation.h"
#include "scoped_handle.h"
#include "system_calls.h"
#include "text.h"
#include "win.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* const javaHomeKey = "Software\\Ferrant\\Tavrin\\4.7.2.Preview\\JDKLocation";
const DWORD javaHomeValueLimit = 1024;

} // namespace

// The key's default value, when it is a string of at most 1024 bytes. The
// system does not promise a terminating NUL: one is added after what was read.
char* readRegistryJavaHome() {
    ScopedKey key;
    if (systemCalls.regOpenKeyEx(HKEY_CURRENT_USER, javaHomeKey, 0, KEY_QUERY_VALUE,
                                 key.receive()) != ERROR_SUCCESS)
        return nullptr;
    char value[javaHomeValueLimit + 1];
    DWORD type = 0;
    DWORD size = javaHomeValueLimit;
    if (systemCalls.regQueryValueEx(key.get(), nullptr, nullptr, &type,
                                    reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return nullptr;
    value[size] = '\0';
    return concatStrings(value);
}

bool writeRegistryJavaHome(const char* javaHome) {
    ScopedKey key;
    if (systemCalls.regCreateKeyEx(HKEY_CURRENT_USER, javaHomeKey, 0, nullptr, 0, KEY_SET_VALUE,
                                   nullptr, key.receive(), nullptr) != ERROR_SUCCESS)
        return false;
    return systemCalls.regSetValueEx(key.get(), nullptr, 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(javaHome),
                                     DWORD(strlen(javaHome) + 1)) == ERROR_SUCCESS;
}

namespace {

// No KEY_WOW64_* flag: a process sees its own architecture's view, the one
// whose Java homes it can load.
const REGSAM installerReadAccess = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;

HKEY rootOf(RegistryHive hive) {
    return hive == userHive ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// A value of any length; what was read is terminated, since the system does
// not promise a NUL.
char* queryString(HKEY key, const char* name, DWORD* type) {
    DWORD size = 0;
    if (systemCalls.regQueryValueEx(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS ||
        (*type != REG_SZ && *type != REG_EXPAND_SZ))
        return nullptr;
    char* value = static_cast<char*>(allocateMemory(size + 1));
    if (systemCalls.regQueryValueEx(key, name, nullptr, type, reinterpret_cast<BYTE*>(value),
                                    &size) != ERROR_SUCCESS) {
        free(value);
        return nullptr;
    }
    value[size] = '\0';
    return value;
}

char* expandVariables(char* value) {
    DWORD size = ExpandEnvironmentStringsA(value, nullptr, 0);
    if (size == 0)
        return value;
    char* expanded = static_cast<char*>(allocateMemory(size + 1));
    if (ExpandEnvironmentStringsA(value, expanded, size + 1) == 0 ||
        ExpandEnvironmentStringsA(value, nullptr, 0) > size) {
        free(expanded);
        return value;
    }
    free(value);
    return expanded;
}

} // namespace

char* installerRegistryString(RegistryHive hive, const char* path, const char* name) {
    ScopedKey key;
    if (systemCalls.regOpenKeyEx(rootOf(hive), path, 0, installerReadAccess, key.receive()) !=
        ERROR_SUCCESS)
        return nullptr;
    DWORD type = 0;
    char* value = queryString(key.get(), name, &type);
    if (value && type == REG_EXPAND_SZ)
        value = expandVariables(value);
    return value;
}

void forEachInstallerSubkey(RegistryHive hive, const char* path,
                            const std::function<void(const char* name)>& visit) {
    ScopedKey key;
    if (systemCalls.regOpenKeyEx(rootOf(hive), path, 0, installerReadAccess, key.receive()) !=
        ERROR_SUCCESS)
        return;
    // A key name has at most 255 characters.
    char name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            return;
        visit(name);
    }
}
