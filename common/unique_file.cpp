/*
 * Tries numbered names in turn until one can be created, handing the caller both the open file and
 * the owned name.
 */
#include "unique_file.h"

#include "file_calls.h"
#include "text.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

const int32_t uniqueNames = 100;

} // namespace

FILE* createUniqueFile(const char* stem, const char* mode, char** path) {
    *path = nullptr;
    for (int32_t n = 0; n < uniqueNames; ++n) {
        char* candidate = n == 0 ? concatStrings(stem) : concatStrings(stem, intToText(n));
        // Cleared so that an EEXIST left from earlier cannot pass for a taken name.
        errno = 0;
        FILE* file = fileCalls.createNew(candidate, mode);
        if (file) {
            *path = candidate;
            return file;
        }
        free(candidate);
        // Only a taken name is worth another try.
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}
