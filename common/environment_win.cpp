#include "environment.h"

#include "allocation.h"
#include "win.h"

#include <cstdlib>

char* environmentValue(const char* name) {
    // The value may change between the two calls; ask again until it fits.
    DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
    while (size > 0) {
        char* value = static_cast<char*>(allocateMemory(size + 1));
        DWORD written = GetEnvironmentVariableA(name, value, size);
        if (written < size) {
            value[written] = '\0';
            return value;
        }
        free(value);
        size = written;
    }
    return nullptr;
}
