/*
 * Checks for and writes the file types' registry keys. registerFileTypes builds one command and
 * picks one value type, then stores both under two roots for each path; a key that cannot be
 * created is skipped and the rest are still tried.
 */
#include "file_types.h"

#include "scoped_handle.h"
#include "system_calls.h"
#include "win.h"

#include <cstdlib>
#include <cstring>

namespace {

// The shell expands REG_EXPAND_SZ values; the length counts the terminator.
void writeOpenCommand(HKEY root, const char* path, const char* command, DWORD type) {
    ScopedKey key;
    if (systemCalls.regCreateKey(root, path, key.receive()) != ERROR_SUCCESS)
        return;
    // The null name sets the key's default value, where the shell looks for the command.
    systemCalls.regSetValueEx(key.get(), nullptr, 0, type, reinterpret_cast<const BYTE*>(command),
                              DWORD(strlen(command) + 1));
}

} // namespace

bool fileTypeKeyDefined() {
    ScopedKey key;
    return systemCalls.regOpenKey(HKEY_CLASSES_ROOT, "Tavrin.javaFile", key.receive()) ==
           ERROR_SUCCESS;
}

void registerFileTypes(const LauncherState& state) {
    char* command = fileTypeOpenCommand(state.exePath);
    DWORD type = openCommandMayExpand(state.exePath) ? REG_EXPAND_SZ : REG_SZ;
    for (const char* path : fileTypeKeys) {
        writeOpenCommand(HKEY_LOCAL_MACHINE, path, command, type);
        // Skipping the prefix leaves "Tavrin.javaFile\Shell\Open\Command" for the first key.
        writeOpenCommand(HKEY_CLASSES_ROOT, path + classesPrefixLength, command, type);
    }
    free(command);
}
