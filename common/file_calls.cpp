#include "file_calls.h"

#include "file_system.h"

namespace {

// The table is filled before any code runs: with functions of its own, whose
// addresses are constants, not with the library's imported ones.
FILE* libraryOpen(const char* path, const char* mode) {
    return fopen(path, mode);
}
FILE* systemCreateNew(const char* path, const char* mode) {
    return createNewFile(path, mode);
}
size_t libraryRead(void* buffer, size_t size, size_t count, FILE* file) {
    return fread(buffer, size, count, file);
}
int libraryReadChar(FILE* file) {
    return getc(file);
}
size_t libraryWrite(const void* bytes, size_t size, size_t count, FILE* file) {
    return fwrite(bytes, size, count, file);
}
int libraryFailed(FILE* file) {
    return ferror(file);
}
int libraryClose(FILE* file) {
    return fclose(file);
}
int libraryRemove(const char* path) {
    return remove(path);
}

} // namespace

FileCalls fileCalls = {libraryOpen,  systemCreateNew, libraryRead,  libraryReadChar,
                       libraryWrite, libraryFailed,   libraryClose, libraryRemove};
