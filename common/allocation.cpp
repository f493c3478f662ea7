#include "allocation.h"

#include "messages.h"

#include <cstdlib>

namespace {

void* systemAllocator(void* block, size_t size) {
    return realloc(block, size);
}

} // namespace

void* (*memoryAllocator)(void* block, size_t size) = systemAllocator;

void* allocateMemory(size_t size) {
    return reallocateMemory(nullptr, size);
}

// A zero size still gets a block of its own, so that a result of none always
// means failure.
void* reallocateMemory(void* block, size_t size) {
    void* result = memoryAllocator(block, size ? size : 1);
    if (!result)
        fatalError(msgOutOfMemory, "");
    return result;
}
