#include "file_system.h"

#include "scoped_handle.h"
#include "system_calls.h"
#include "text.h"
#include "win.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

bool pathExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// Room for the pattern that the ANSI searches add to a directory ("*.jar")
// and more: near MAX_PATH the ANSI and the wide calls may part ways.
const size_t patternRoom = 16;

bool isPlainDirectory(const char* directory) {
    size_t length = 0;
    for (const char* c = directory; *c; ++c, ++length)
        if (static_cast<unsigned char>(*c) >= 0x80 || strchr("*?<>\"", *c))
            return false;
    return length + patternRoom < MAX_PATH;
}

// The ASCII bytes of a wide name; false when it holds anything else.
bool narrowAscii(const wchar_t* wide, char* narrow, size_t room) {
    size_t i = 0;
    for (; wide[i]; ++i) {
        if (wide[i] >= 0x80 || i + 1 >= room)
            return false;
        narrow[i] = char(wide[i]);
    }
    narrow[i] = '\0';
    return true;
}

bool hasAttribute(DWORD attributes, DWORD attribute) {
    return (attributes & attribute) != 0;
}

} // namespace

void forEachMatch(const char* pattern, const DirectoryVisit& visit) {
    WIN32_FIND_DATAA found;
    ScopedFind search(FindFirstFileA(pattern, &found));
    if (!search.valid())
        return;
    do {
        DirectoryEntry entry = {found.cFileName, found.cAlternateFileName,
                                hasAttribute(found.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY),
                                hasAttribute(found.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN)};
        visit(entry);
    } while (FindNextFileA(search.get(), &found));
}

// The wide search shows the names as they are: the ANSI one may turn a
// character outside the code page into a look-alike ASCII letter.
bool forEachAsciiEntry(const char* directory, const DirectoryVisit& visit) {
    if (!isPlainDirectory(directory))
        return false;
    wchar_t pattern[MAX_PATH];
    size_t length = 0;
    for (; directory[length]; ++length)
        pattern[length] = wchar_t(directory[length]);
    pattern[length++] = L'*';
    pattern[length] = L'\0';
    WIN32_FIND_DATAW found;
    ScopedFind search(FindFirstFileW(pattern, &found));
    if (!search.valid())
        return false;
    char name[MAX_PATH];
    char shortName[sizeof found.cAlternateFileName / sizeof(wchar_t)];
    do {
        if (!narrowAscii(found.cFileName, name, sizeof name) ||
            !narrowAscii(found.cAlternateFileName, shortName, sizeof shortName))
            return false;
        DirectoryEntry entry = {name, shortName,
                                hasAttribute(found.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY),
                                hasAttribute(found.dwFileAttributes, FILE_ATTRIBUTE_HIDDEN)};
        visit(entry);
    } while (FindNextFileW(search.get(), &found));
    return GetLastError() == ERROR_NO_MORE_FILES;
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
