#include "pe_header.h"

#include "architecture.h"
#include "file_calls.h"

namespace {

const size_t dosHeaderSize = 64;
const size_t peHeaderOffsetField = 0x3c;
const size_t signatureAndMachine = 6; // "PE\0\0", then the machine type

// A PE header this far into a file belongs to no library that a launcher
// would load; reading on to it is not worth it.
const uint32_t furthestPeHeader = 1u << 20;

uint32_t littleEndian32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The offset of the PE signature, or 0 when the DOS header is not one.
uint32_t peHeaderOffset(const unsigned char* dosHeader, size_t size) {
    if (size < dosHeaderSize || dosHeader[0] != 'M' || dosHeader[1] != 'Z')
        return 0;
    uint32_t offset = littleEndian32(dosHeader + peHeaderOffsetField);
    return offset <= furthestPeHeader ? offset : 0;
}

uint16_t machineAfterSignature(const unsigned char* p) {
    if (p[0] != 'P' || p[1] != 'E' || p[2] != 0 || p[3] != 0)
        return machineUnknown;
    return uint16_t(p[4] | p[5] << 8);
}

// Reads exactly n bytes; false at an error or the end of the file.
bool readFully(FILE* file, unsigned char* buffer, size_t n) {
    return fileCalls.read(buffer, 1, n, file) == n;
}

// Reads on to offset from position, without keeping what lies between.
bool skipTo(FILE* file, size_t position, size_t offset) {
    unsigned char discarded[512];
    while (position < offset) {
        size_t n = offset - position < sizeof discarded ? offset - position : sizeof discarded;
        if (!readFully(file, discarded, n))
            return false;
        position += n;
    }
    return true;
}

} // namespace

uint16_t peMachineTypeOf(const unsigned char* image, size_t size) {
    uint32_t offset = peHeaderOffset(image, size);
    if (offset == 0 || offset > size || size - offset < signatureAndMachine)
        return machineUnknown;
    return machineAfterSignature(image + offset);
}

uint16_t peMachineType(const char* path) {
    FILE* file = fileCalls.open(path, "rb");
    if (!file)
        return machineUnknown;
    uint16_t machine = machineUnknown;
    unsigned char dosHeader[dosHeaderSize];
    unsigned char header[signatureAndMachine];
    uint32_t offset =
        readFully(file, dosHeader, dosHeaderSize) ? peHeaderOffset(dosHeader, dosHeaderSize) : 0;
    // Small images let the PE header lie inside the DOS header. One that
    // begins there and runs past it would overlap e_lfanew, whose bytes then
    // cannot read as the signature: it is no PE header.
    if (offset > 0 && offset + signatureAndMachine <= dosHeaderSize)
        machine = peMachineTypeOf(dosHeader, dosHeaderSize);
    else if (offset >= dosHeaderSize && skipTo(file, dosHeaderSize, offset) &&
             readFully(file, header, signatureAndMachine))
        machine = machineAfterSignature(header);
    fileCalls.close(file);
    return machine;
}
