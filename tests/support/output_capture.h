// What code under test writes to the process's standard output, captured in
// a real file.
#pragma once

#include <functional>
#include <string>

// Runs action with the standard output descriptor (and so stdout) sent to
// file, byte for byte, and returns what reached the file. Standard output is
// put back afterwards.
std::string captureStandardOutput(const std::string& file, const std::function<void()>& action);

// The same for the standard error stream.
std::string captureStandardError(const std::string& file, const std::function<void()>& action);
