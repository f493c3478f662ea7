// Reads of what installers record, in the registry view of the launcher's
// own architecture.
#pragma once

#include <functional>

// An installation for the whole machine is recorded below
// HKEY_LOCAL_MACHINE, one for a single user below HKEY_CURRENT_USER.
enum RegistryHive { machineHive, userHive };

// The string value name of the key at path (REG_SZ, or REG_EXPAND_SZ with
// its variables expanded); none when the key or the value is missing or of
// another type. The caller frees it.
char* installerRegistryString(RegistryHive hive, const char* path, const char* name);

// Calls visit with the name of every subkey of the key at path, in the
// order the system lists them; nothing when the key is missing.
void forEachInstallerSubkey(RegistryHive hive, const char* path,
                            const std::function<void(const char* name)>& visit);
