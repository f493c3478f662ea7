// A VM library's first bytes through peMachineTypeOf, and the same bytes as
// a file through peMachineType. Input: the file's bytes.
//
// Both must give the model's machine type: the 16 bits after "PE\0\0" at the
// offset that the four bytes at 0x3C give, in a file that begins with "MZ",
// holds 64 bytes at least and reaches past the machine type; the offset is
// at most 1 MiB and not 0. Then the message for a library of that type must
// name the path first, and be there exactly when the type is known and not
// the launcher's.
#include "harness.h"

#include "architecture.h"
#include "pe_header.h"

#include <cstdlib>

namespace {

uint16_t modelMachine(const std::string& bytes) {
    if (bytes.size() < 64 || bytes[0] != 'M' || bytes[1] != 'Z')
        return machineUnknown;
    uint64_t offset = 0;
    for (int i = 3; i >= 0; --i)
        offset = offset << 8 | uint8_t(bytes[0x3c + i]);
    if (offset == 0 || offset > (1u << 20) || offset + 6 > bytes.size())
        return machineUnknown;
    if (bytes.compare(offset, 4, std::string("PE\0\0", 4)) != 0)
        return machineUnknown;
    return uint16_t(uint8_t(bytes[offset + 4]) | uint8_t(bytes[offset + 5]) << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    uint16_t want = modelMachine(bytes);
    uint16_t inMemory = peMachineTypeOf(data, size);
    CHECK(inMemory == want,
          "bytes: " + std::to_string(inMemory) + ", want " + std::to_string(want));

    std::string path = scratchDirectory() + "/image.dll";
    writeFile(path, bytes);
    uint16_t fromFile = peMachineType(path.c_str());
    CHECK(fromFile == want, "file: " + std::to_string(fromFile) + ", want " + std::to_string(want));

    for (uint16_t launcher : {machineI386, machineAmd64}) {
        char* argument = architectureMismatch(path.c_str(), fromFile, launcher);
        char* line = architectureMismatchLine(path.c_str(), fromFile, launcher);
        bool expected = fromFile != machineUnknown && fromFile != launcher;
        CHECK((argument != nullptr) == expected, "message for " + std::to_string(fromFile));
        CHECK((line != nullptr) == expected, "line for " + std::to_string(fromFile));
        if (argument)
            CHECK(std::string(argument).compare(0, path.size(), path) == 0, argument);
        free(argument);
        free(line);
    }
    return 0;
}
