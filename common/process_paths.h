// The running program's own path and id, and the process's current
// directory.
#pragma once

#include <cstddef>

// The executable's full path, whole whatever its length; none when the
// system cannot tell. initialSize is where the buffer starts growing.
char* moduleFileName(size_t initialSize = 260);

// The current directory, whole whatever its length; none on failure.
char* currentDirectory(size_t initialSize = 260);

bool changeDirectory(const char* path);

// A copy of path without its last component, as the shell's
// PathRemoveFileSpec leaves it; none when that fails.
char* removeFileSpec(const char* path);

// The path made absolute against the current directory; none on failure.
char* fullPathName(const char* path);

unsigned long currentProcessId();
