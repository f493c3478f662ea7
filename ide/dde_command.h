// The command text that crosses between two IDE launchers over DDE.
#pragma once

#include <cstddef>

// The longest full path the system can name is 32767 UTF-16 units; in the
// ANSI code page each takes at most 3 bytes (UTF-8). The command of such a
// path, Open("<path>"), stays below this limit; longer ones are refused.
const size_t longestPathBytes = 32767 * 3;
const size_t commandLimit = longestPathBytes + 9;

// The size of the block that carries the command for a full path: the
// path's length and 16.
size_t openCommandSize(const char* fullPath);

// Writes "Open(\"<full path>\")" into a block of openCommandSize bytes.
void writeOpenCommand(char* block, const char* fullPath);

// The command's length in a block of size bytes: up to its first NUL, or the
// whole block when another process left none there.
size_t commandLength(const char* block, size_t size);

// A terminated copy of the command, to be freed; none when it has
// commandLimit characters or more, or when no memory is left for it.
char* takeCommand(const char* block, size_t size);

// An argument offered to a running IDE as a file: neither empty (an emptied
// launcher option) nor an option.
bool isFileArgument(const char* arg);

// No Windows file name holds a double quote or a control character; in a
// command such a name could close the quotes and add a command of its own.
bool canHandOver(const char* fileArgument);

// Whether every file argument of the vector (from entry 1) can be handed
// over; when one cannot, the launch keeps all of them for its own IDE.
bool canHandOverAll(int argc, char** argv);
