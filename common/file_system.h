// File system services that the portable parts need. pathExists is declared
// with the text functions.
#pragma once

#include <cstdio>
#include <functional>

struct DirectoryEntry {
    const char* name;      // the entry's own name, without its directory
    const char* shortName; // its 8.3 name, which patterns match too; "" when it has none
    bool isDirectory;
    bool isHidden;
};

using DirectoryVisit = std::function<void(const DirectoryEntry&)>;

// Visits every entry that the system's wildcard search returns for pattern
// (a path whose last component may hold '*' and '?'), in the order the system
// returns them, "." and ".." included.
void forEachMatch(const char* pattern, const DirectoryVisit& visit);

// Visits every entry of directory (ending in '\') in the order of the
// system's search for "*". False when the names may not be compared byte by
// byte as the system's search compares them: a directory or a name outside
// ASCII (case rules beyond ASCII, ANSI names with best-fit characters), or a
// search that failed. What was visited then is to be dropped.
bool forEachAsciiEntry(const char* directory, const DirectoryVisit& visit);

// Whether the stream reads a file on a disk, not a device or a pipe, whose
// reading may never end.
bool isDiskFile(FILE* stream);

// Forces what was written through the stream onto the disk.
bool flushToDisk(FILE* stream);

// A file created for writing (mode "w" or "wb") where nothing had that name:
// whatever is there, a file, a link or a dangling link, is refused and never
// opened, so nothing is written through a link. None otherwise, with errno
// EEXIST when the name was taken.
FILE* createNewFile(const char* path, const char* mode);

// Replaces target by source in one step of the file system; source is gone
// afterwards. A link at target is replaced itself, its target left alone. A
// read-only target is not replaced.
bool replaceFile(const char* source, const char* target);
