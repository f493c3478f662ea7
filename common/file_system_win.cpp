#include "file_system.h"

#include "scoped_handle.h"
#include "system_calls.h"
#include "text.h"
#include "win.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// Without FILE_FLAG_OPEN_REPARSE_POINT Windows follows a dangling symbolic
// link and creates its target. Wine shows a Unix link as a plain file, which
// CREATE_NEW refuses all the same, dangling or not.
FILE* createNewFile(const char* path, const char* mode) {
    ScopedHandle file(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
        DWORD error = GetLastError();
        errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
        return nullptr;
    }
    int translation = strchr(mode, 'b') ? _O_BINARY : _O_TEXT;
    int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_WRONLY | translation);
    if (descriptor == -1)
        return nullptr;
    file.release();
    FILE* stream = _fdopen(descriptor, mode);
    if (!stream)
        _close(descriptor);
    return stream;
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
