// A growable array of owned texts. Grows in blocks of 16 entries; every entry
// from count to capacity-1 is none.
#pragma once

#include <cstdint>

struct StringArray {
    char** data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

// Makes room for n entries; never shrinks. A negative n or a failed growth
// stops the process with a failed assertion.
void reserve(StringArray& array, int32_t n);

// Takes ownership of t and stores it at position count.
void append(StringArray& array, char* t);

// The slot of entry i; extends the array with none entries when i is past the
// end. A negative i stops the process with a failed assertion.
char*& at(StringArray& array, int32_t i);

// Frees every entry and the block; the array is empty afterwards.
void freeAll(StringArray& array);
