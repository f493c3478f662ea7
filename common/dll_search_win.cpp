#include "dll_search.h"

#include "win.h"

// SetDllDirectoryA("") is the documented way to drop the current directory,
// but Wine still searches it then. A directory of its own takes the current
// directory's place on both; the system directory, searched anyway, changes
// nothing else in the order.
void excludeCurrentDirectoryFromDllSearch() {
    char directory[MAX_PATH];
    UINT length = GetSystemDirectoryA(directory, sizeof directory);
    if (length == 0 || length >= sizeof directory)
        directory[0] = '\0';
    SetDllDirectoryA(directory);
}

void addDllSearchDirectory(const char* directory) {
    SetDllDirectoryA(directory);
}
