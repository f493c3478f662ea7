#include "file_system.h"

#include "scoped_handle.h"
#include "system_calls.h"
#include "text.h"
#include "win.h"

#include <io.h>

bool pathExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void forEachMatch(const char* pattern, const std::function<void(const DirectoryEntry&)>& visit) {
    WIN32_FIND_DATAA found;
    ScopedFind search(FindFirstFileA(pattern, &found));
    if (!search.valid())
        return;
    do {
        DirectoryEntry entry = {found.cFileName,
                                (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0};
        visit(entry);
    } while (FindNextFileA(search.get(), &found));
}

bool isDiskFile(FILE* stream) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

bool flushToDisk(FILE* stream) {
    return fflush(stream) == 0 && systemCalls.commit(_fileno(stream)) == 0;
}

bool replaceFile(const char* source, const char* target) {
    // Windows refuses to replace a read-only file; say so on every system,
    // whatever rights the user holds.
    DWORD attributes = GetFileAttributesA(target);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    return systemCalls.moveFileEx(source, target,
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
