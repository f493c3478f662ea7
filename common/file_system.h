// File system services that the portable parts need. pathExists is declared
// with the text functions.
#pragma once

#include <cstdio>
#include <functional>

struct DirectoryEntry {
    const char* name; // the entry's own name, without its directory
    bool isDirectory;
    bool isHidden;
};

// Visits every entry that the system's wildcard search returns for pattern
// (a path whose last component may hold '*' and '?'), in the order the system
// returns them, "." and ".." included.
void forEachMatch(const char* pattern, const std::function<void(const DirectoryEntry&)>& visit);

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
