// Memory for texts and records. A launcher cannot go on without it: when the
// allocator fails, the launch ends with the out-of-memory message (its number
// as exit code) instead of writing through a null pointer.
#pragma once

#include <cstddef>

void* allocateMemory(size_t size);
void* reallocateMemory(void* block, size_t size);

// The allocator's result for size bytes; a test replaces it to fail chosen calls.
extern void* (*memoryAllocator)(void* block, size_t size);
