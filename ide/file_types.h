// The IDE's four file types and the shell command that opens them.
#pragma once

#include "launcher_state.h"

#include <cstddef>

// The file type keys below HKEY_LOCAL_MACHINE; less their first 17
// characters ("SOFTWARE\Classes\") they are the keys below HKEY_CLASSES_ROOT.
extern const char* const fileTypeKeys[4];
const size_t classesPrefixLength = 17;

// The windowed launcher beside the running one: "...\tavi.exe" becomes
// "...\taviw.exe"; a name whose stem ends in 'w' or 'W' stays.
char* windowedLauncherPath(const char* exePath);

// "\"<windowed launcher>\" \"%1\"".
char* fileTypeOpenCommand(const char* exePath);

// Whether the open command may be stored for the shell to expand
// (REG_EXPAND_SZ): not when the launcher's path holds a '%', which would name
// a variable, and so another program.
bool openCommandMayExpand(const char* exePath);

// Whether the probe key Tavrin.javaFile exists below HKEY_CLASSES_ROOT.
bool fileTypeKeyDefined();

// Writes the open command into the eight keys; failures are silent.
void registerFileTypes(const LauncherState& state);
