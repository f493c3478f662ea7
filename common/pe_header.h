// The machine type of a PE image (an .exe or .dll), from its headers: the
// DOS header's e_lfanew gives the offset of the "PE\0\0" signature, and the
// file header's first field after it is the machine type.
#pragma once

#include <cstddef>
#include <cstdint>

// The machine type of the image in those bytes; machineUnknown when they are
// no PE image or end before its machine type.
uint16_t peMachineTypeOf(const unsigned char* image, size_t size);

// The same for a file, read through the file calls; machineUnknown when it
// cannot be read.
uint16_t peMachineType(const char* path);
