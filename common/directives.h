// The directives of the configuration file and the engine that applies them.
#pragma once

#include "launch_config.h"

enum DirectiveKind {
    AddJavaLibFile = 0,
    AddJavaLibPath = 1,
    AddVMOption = 2,
    AddNativeCodePath = 3,
    SetJavaHome = 4,
    SetJavaVM = 5,
    SetMainClass = 6,
    SetUserHomeVariable = 7,
    RegisterEnvVar = 8,
    SetUpdateMainClass = 9,
    SetUpdateClassPath = 10,
    SetBuiltRoot = 11,
};

struct DirectiveName {
    const char* keyword; // lower case
    DirectiveKind kind;
};

extern const DirectiveName directiveTable[12];

// The AddVMOption value that switches the IDE launchers' shell integration
// off instead of reaching the VM.
extern const char* const noShellIntegrationOption;

// The kind that keyword names, ASCII case ignored; -1 for none.
int directiveKindOf(const char* keyword);

// value is only read; the directive stores copies.
void applyDirective(LaunchConfig& config, int kind, const char* value);

// Looks keyword up without regard to ASCII case; warns when nothing matches,
// naming the file and the line number when they are given.
void applyNamedDirective(LaunchConfig& config, const char* keyword, const char* value,
                         const char* path = nullptr, LineNumber lineNumber = 0);

const char* mainClassOrDefault(LaunchConfig& config);

// Adds an entry after a ';' ('/' becomes '\'); an absent or empty entry adds
// nothing.
void appendPathEntry(TextBuffer& list, const char* entry);

// The ';'-joined archives of a directory: every *.jar, then every *.zip, each
// preceded by ';'.
char* listArchives(const char* directory);

// Extends list by directory (ending in '\') and the name of every entry that
// matches pattern there, each after a ';' unless the list already ends in one.
void appendMatches(TextBuffer& list, const char* directory, const char* pattern);
