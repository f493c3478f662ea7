// Where the SDK lives: the configuration, the registry, the IDE's own
// configuration file, or the user.
#pragma once

#include "launch_config.h"

void resolveJavaHome(LaunchConfig& config);
bool saveJavaHome(LaunchConfig& config, const char* javaHome);
const char* findIdeJavaHome(LaunchConfig& config);
bool rewriteJavaHome(const char* javaHome, const char* path);

// The prompt: a valid Java home in a shared buffer, or "" when the user
// cancelled.
const char* promptForJavaHome();

// Puts home into the prompt's edit box for its next showing, with OK enabled
// there, so that the user confirms it or browses for another.
void suggestJavaHome(const char* home);

// Cuts a picked java.exe path down to its SDK directory, in place.
void cutJavaExeSuffix(char* entry);

// The registry value that remembers the Java home.
char* readRegistryJavaHome();
bool writeRegistryJavaHome(const char* javaHome);
