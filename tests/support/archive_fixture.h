// Archive directories named as people and tools name them, and what the
// system's own wildcard searches list in them.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct ArchiveDirectoryCase {
    const char* name;
    const wchar_t* directory; // below the test's directory
    std::vector<const wchar_t*> files;
    std::vector<const wchar_t*> subdirectories;
    // What the system's search must do here for the case to show what it is
    // for: (pattern, ANSI name) pairs that it lists, and pairs it does not.
    std::vector<std::pair<const char*, const char*>> listed;
    std::vector<std::pair<const char*, const char*>> unlisted;
};

extern const std::vector<ArchiveDirectoryCase> archiveDirectoryCases;

inline void PrintTo(const ArchiveDirectoryCase& c, std::ostream* os) {
    *os << c.name;
}

// Makes the case's directory and its entries below parent; returns the
// directory's ANSI path, or "" when it cannot be made.
std::string makeArchiveDirectory(const std::string& parent, const ArchiveDirectoryCase& c);

// The names the system's search returns for pattern, in its order.
std::vector<std::string> searchOrder(const std::string& pattern);

// The list that the searches "*.jar" then "*.zip" make of directory (ending
// in '\'): each name after the directory, and after a ';' unless the list
// already ends in one.
std::string searchedArchives(const std::string& directory);

// Why the system's search does not do here what the case needs; "" when it
// does.
std::string whyTheCaseCannotShow(const std::string& directory, const ArchiveDirectoryCase& c);
