// A text that is built up piece by piece. It keeps its length and spare room,
// so that appending many pieces costs time linear in the result.
#pragma once

#include <cstddef>

struct TextBuffer {
    char* text = nullptr; // none until something is stored; NUL-terminated
    size_t length = 0;
    size_t capacity = 0; // bytes allocated for text, the terminator included
};

void appendBytes(TextBuffer& buffer, const char* bytes, size_t n);
void appendText(TextBuffer& buffer, const char* t);

// One byte, for texts read byte by byte: inline while the room lasts.
inline void appendByte(TextBuffer& buffer, char c) {
    if (buffer.length + 2 > buffer.capacity) {
        appendBytes(buffer, &c, 1);
        return;
    }
    buffer.text[buffer.length++] = c;
    buffer.text[buffer.length] = '\0';
}

// Replaces the contents by an owned text t (none makes the buffer absent).
void assignText(TextBuffer& buffer, char* t);

// Hands the text over (an empty text when nothing was stored); the buffer is
// absent afterwards.
char* takeText(TextBuffer& buffer);

// Empties the text and keeps its room, for a buffer that is filled again.
void clearText(TextBuffer& buffer);

void freeText(TextBuffer& buffer);
