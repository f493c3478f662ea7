// A plain std::string model of the launch record and of the rules that fill
// it, written from the comments of directives.h, directives.cpp and
// config_file.cpp, to compare the real record with.
#pragma once

#include "launch_config.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ModelConfig {
    std::optional<std::string> classPath;
    std::optional<std::string> libraryPath;
    std::optional<std::string> javaHome;
    std::optional<std::string> vmName;
    std::optional<std::string> mainClass;
    std::optional<std::string> userHome;
    std::optional<std::string> updateMainClass;
    std::optional<std::string> updateClassPath;
    std::vector<std::string> vmOptions;
    std::vector<std::pair<std::string, std::string>> vmAliases;
    std::vector<std::string> appArgs;
    int32_t fileArgCount = 0;
    bool updateMode = false;
    bool handleHelp = false;
    bool newInstance = false;
    bool noShellIntegration = false;
    bool verbose = false;
};

// The record as the model sees it, after checking its containers.
ModelConfig snapshot(const LaunchConfig& config);

// Aborts with both sides shown when they differ.
void expectSameConfig(const ModelConfig& expected, const LaunchConfig& actual,
                      const std::string& context);

std::string replacedChars(std::string t, char a, char b);
std::string lowerCase(std::string t);
bool sameIgnoringCase(const std::string& a, const std::string& b);
std::string trimmed(const std::string& t, const std::string& set);

void modelAppendPathEntry(std::optional<std::string>& list, const std::string& entry);
void modelApplyDirective(ModelConfig& config, int kind, const std::string& value);
void modelApplyNamedDirective(ModelConfig& config, const std::string& keyword,
                              const std::string& value);

struct ModelDirective {
    std::string keyword;
    std::string value;
};

// A line's keyword and value as parseConfigLine splits them; none for a
// blank line, a comment or a keyword alone.
std::optional<ModelDirective> modelSplitDirective(const std::string& line);

// What parseConfigLine does with one line.
void modelParseConfigLine(ModelConfig& config, const std::string& line);

struct ModelLine {
    std::string text; // as the handler sees it: up to a NUL byte
    LineNumber number;
};

// forEachLine's reading of a file's bytes: Ctrl-Z ends the file, CR LF is
// LF, every line counts, only non-empty ones are passed on.
std::vector<ModelLine> modelReadLines(const std::string& bytes);
