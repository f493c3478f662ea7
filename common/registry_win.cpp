#include "java_home.h"

#include "scoped_handle.h"
#include "system_calls.h"
#include "text.h"
#include "win.h"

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
