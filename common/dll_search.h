// The DLL search of the programs' own process.
#pragma once

// Takes the current directory out of the search for libraries named without
// a path, and keeps the rest of the standard order: the program's directory,
// the system directories, PATH. kaln runs in the user's directory, which may
// be a downloaded project or a share. Also puts the search back so after a
// load that changed it.
void excludeCurrentDirectoryFromDllSearch();

// For one load: directory joins the search after the program's directory,
// still without the current one. Undone by the function above.
void addDllSearchDirectory(const char* directory);
