#include "text_buffer.h"

#include "text.h"

#include <cstdlib>
#include <cstring>

void appendBytes(TextBuffer& buffer, const char* bytes, size_t n) {
    size_t needed = buffer.length + n + 1;
    if (needed > buffer.capacity) {
        // Doubling keeps the total copying linear in the final length.
        size_t grown = buffer.capacity < 64 ? 64 : buffer.capacity;
        while (grown < needed)
            grown *= 2;
        buffer.text = static_cast<char*>(realloc(buffer.text, grown));
        buffer.capacity = grown;
    }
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

void freeText(TextBuffer& buffer) {
    free(buffer.text);
    buffer = TextBuffer();
}
