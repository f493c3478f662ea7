// The record that describes one launch, and the configuration file reader
// that fills it.
#pragma once

#include "string_array.h"
#include "text_buffer.h"
#include "vm_alias_table.h"

#include <cstdint>
#include <functional>

struct JavaLayout;

struct LaunchConfig {
    TextBuffer classPath;   // ';'-joined class path entries, in the order added
    TextBuffer libraryPath; // PATH, then the native code directories
    char* javaHome = nullptr;
    const JavaLayout* javaLayout = nullptr; // javaHome's, once decided (java_layout.h)
    const char* javaHomeSource = nullptr;   // what set javaHome when not the file, for -verbose
    char* vmName = nullptr;
    char* mainClass = nullptr; // slash form
    char* userHome = nullptr;
    char* configPath = nullptr;
    char* ideConfigPath = nullptr; // tavi.conf beside configPath, when that is another file
    StringArray vmOptions;
    VmAliasTable vmAliases;
    StringArray appArgs;
    int32_t fileArgCount = 0; // appArgs entries not beginning with '-'
    char* updateMainClass = nullptr;
    char* updateClassPath = nullptr;
    bool updateMode = false;
    bool handleHelp = false;
    bool newInstance = false;
    bool noShellIntegration = false;
    bool verbose = false;
};

void resetLaunchConfig(LaunchConfig& config);

// Line numbers count every line from 1; no file is too long for them.
typedef uint64_t LineNumber;

// Calls handler with every non-empty line of a text file and its number
// (empty lines counted too). False when the file cannot be opened or read
// to its end, or is no file on a disk. The line is valid only during the
// call.
bool forEachLine(const char* path,
                 const std::function<void(const char* line, LineNumber lineNumber)>& handler);

void parseConfigLine(LaunchConfig& config, const char* line, LineNumber lineNumber);

// Whether the file can be read and none of its directives switches the IDE's
// shell integration off: a look ahead, for a launcher that prepares that
// integration while readConfiguration runs. Nothing is applied.
bool configurationKeepsShellIntegration(const char* path);

// Fills the record from the configuration file, the Java runtime, the proxy
// settings and the command line. False only when the file cannot be opened.
bool readConfiguration(LaunchConfig& config, const char* path, int argc, char** argv,
                       const char* startingDir);
