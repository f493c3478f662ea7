/*
 * Grows a text in place for repeated appending. While text is present, capacity exceeds length by
 * at least one, which leaves room for the terminator that appendBytes rewrites after each piece.
 * Memory passes in and out through assignText and takeText without being copied.
 */
#include "text_buffer.h"

#include "allocation.h"
#include "messages.h"
#include "text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Doubling keeps the total copying linear in the final length. A size past
// what the address space holds is memory that cannot be had.
size_t grownCapacity(size_t capacity, size_t needed) {
    // From capacity 64 with 200 needed, this goes through 128 to 256.
    size_t grown = capacity < 64 ? 64 : capacity;
    while (grown < needed)
        grown = grown <= SIZE_MAX / 2 ? grown * 2 : SIZE_MAX;
    return grown;
}

} // namespace

void appendBytes(TextBuffer& buffer, const char* bytes, size_t n) {
    // Keeps length + n + 1 below from wrapping round to a small number.
    if (n >= SIZE_MAX - buffer.length)
        fatalError(msgOutOfMemory, "");
    size_t needed = buffer.length + n + 1;
    if (needed > buffer.capacity) {
        size_t grown = grownCapacity(buffer.capacity, needed);
        buffer.text = static_cast<char*>(reallocateMemory(buffer.text, grown));
        buffer.capacity = grown;
    }
    // The bytes must not lie in the buffer's own text, which the reallocation may have moved.
    memcpy(buffer.text + buffer.length, bytes, n);
    buffer.length += n;
    buffer.text[buffer.length] = '\0';
}

void appendText(TextBuffer& buffer, const char* t) {
    if (t)
        appendBytes(buffer, t, strlen(t));
}

void assignText(TextBuffer& buffer, char* t) {
    free(buffer.text);
    buffer.text = t;
    buffer.length = t ? strlen(t) : 0;
    buffer.capacity = t ? buffer.length + 1 : 0;
}

char* takeText(TextBuffer& buffer) {
    char* t = buffer.text ? buffer.text : concatStrings();
    buffer = TextBuffer();
    return t;
}

void clearText(TextBuffer& buffer) {
    buffer.length = 0;
    if (buffer.text)
        buffer.text[0] = '\0';
}

void freeText(TextBuffer& buffer) {
    free(buffer.text);
    buffer = TextBuffer();
}
