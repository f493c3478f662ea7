// The command lines with which an IDE launcher starts its own executable
// again: the restart after a Java home browse and the update process.
#pragma once

// A copy of the argument quoted so that the C run time's splitting of a
// command line gives it back unchanged.
char* quoteArgument(const char* argument);

// The vector for the restart: entry 0 (already in double quotes) as it is,
// then "-startingcwd:<startingDir>" (none for none), so that the new process
// resolves names where the user started, then every other entry; all quoted.
// Ends with a null entry; freed with freeArgumentVector.
char** restartArguments(char** args, const char* startingDir);
void freeArgumentVector(char** args);

// "\"<argv[0]>\" <argv[1]> ... -update --SetMainClass=<updateMainClass>",
// every argument after the first quoted, "--SetMainClass=" with its value.
char* updateCommandLine(int argc, char** argv, const char* updateMainClass);
