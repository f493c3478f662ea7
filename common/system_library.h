// Libraries that serve a rare path or that must never come from anywhere but
// the system directory, loaded at run time by their full path there.
#pragma once

#include "win.h"

// The library from the system directory, or none with the error code in
// *error. A library of that name beside the program or in the current
// directory is never loaded; its own dependencies are looked for in the
// system directory first.
HMODULE loadSystemLibrary(const char* fileName, DWORD* error);

// GetProcAddress's generic result, cast through an object pointer.
template <typename Function> Function libraryFunction(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
