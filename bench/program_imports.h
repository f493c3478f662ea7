// The imports of a program, read from its file: what the loader maps before
// main runs.
#pragma once

#include <string>

// The names of the libraries the program imports, blank-separated; "?" for
// a file that is no program.
std::string importedLibraries(const std::string& path);
