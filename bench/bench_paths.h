// Paths of the benchmarks' installations, in the Windows form.
#pragma once

#include <string>

bool exists(const std::string& path);
// Makes the directory and every one above it that is missing.
void makeDirectories(const std::string& path);
std::string fullPath(const std::string& path);
// The directory of the running program.
std::string ownDirectory();
std::string quoted(const std::string& text);
