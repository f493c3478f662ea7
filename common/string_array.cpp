// These assertions are part of the launcher's behaviour, also in release builds.
#undef NDEBUG
#include <assert.h>

#include "string_array.h"

#include <cstdint>
#include <cstdlib>

namespace {

const int32_t growthBlock = 16;

// The block size in bytes, or 0 when it cannot be addressed.
size_t blockBytes(int32_t entries) {
    // With 4-byte pointers the limit is 1073741823 entries; with 8-byte pointers no non-negative
    // int32_t reaches it.
    if (static_cast<uint64_t>(entries) > SIZE_MAX / sizeof(char*))
        return 0;
    return static_cast<size_t>(entries) * sizeof(char*);
}

} // namespace

void reserve(StringArray& array, int32_t n) {
    if (n > array.capacity) {
        // Rounds up to a whole block, in 64 bits so the sum cannot overflow: n = 17 gives (17 +
        // 15) / 16 * 16 = 32.
        int64_t rounded = (static_cast<int64_t>(n) + growthBlock - 1) / growthBlock * growthBlock;
        size_t bytes = rounded <= INT32_MAX ? blockBytes(static_cast<int32_t>(rounded)) : 0;
        char** grown = bytes ? static_cast<char**>(realloc(array.data, bytes)) : nullptr;
        if (!grown)
            assert(!"Out of memory");
        // realloc leaves the added part uninitialised; clearing it keeps the unused slots none.
        for (int32_t i = array.capacity; i < rounded; ++i)
            grown[i] = nullptr;
        array.data = grown;
        array.capacity = static_cast<int32_t>(rounded);
    } else if (n < 0) {
        assert(!"Invalid resize request, length cannot be negative");
    }
}

void append(StringArray& array, char* t) {
    if (array.count == array.capacity)
        reserve(array, array.count + growthBlock);
    array.data[array.count++] = t;
}

// The reference points into the block, which a later growth may move, so use it before the next
// append, reserve or at.
char*& at(StringArray& array, int32_t i) {
    if (i < 0)
        assert(!"Invalid negative array index");
    if (i >= array.count) {
        // Entries skipped over read as none, because reserve cleared them.
        array.count = i + 1;
        if (i >= array.capacity)
            reserve(array, i + 1);
    }
    return array.data[i];
}

void freeAll(StringArray& array) {
    if (array.data) {
        // Entries must come from malloc or its relatives; free accepts the none entries.
        for (int32_t i = 0; i < array.count; ++i)
            free(array.data[i]);
        free(array.data);
    }
    array.data = nullptr;
    array.count = 0;
    array.capacity = 0;
}
