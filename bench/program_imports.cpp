/*
 * Walks the bytes of a PE file from the DOS header through the NT headers and the section table to
 * the import descriptors, gathering the library names. Each structure is copied out through
 * readAt, which refuses to read past the end, so unreadable headers give "?" and a cut import
 * table gives the names found so far.
 */
#include "program_imports.h"

#include "bench_files.h"
#include "win.h"

#include <cstddef>
#include <cstring>

namespace {

template <typename Record> bool readAt(const std::string& image, size_t offset, Record& record) {
    // The first test keeps the unsigned subtraction from wrapping. With 100 bytes and offset 90,
    // 10 remain, too few for a 64-byte DOS header.
    if (offset > image.size() || image.size() - offset < sizeof record)
        return false;
    memcpy(&record, image.data() + offset, sizeof record);
    return true;
}

// The data directories follow the optional header, whose form (32 or 64 bit)
// its first field gives.
bool importDirectory(const std::string& image, const IMAGE_NT_HEADERS32& nt, size_t ntOffset,
                     DWORD& rva) {
    if (nt.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        rva = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
        return true;
    }
    // The 64-bit optional header has its directories further in, so the headers are read again in
    // that form.
    IMAGE_NT_HEADERS64 nt64;
    if (nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC || !readAt(image, ntOffset, nt64))
        return false;
    rva = nt64.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    return true;
}

} // namespace

std::string importedLibraries(const std::string& path) {
    std::string image = fileBytes(path);
    IMAGE_DOS_HEADER dos;
    IMAGE_NT_HEADERS32 nt;
    if (!readAt(image, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE)
        return "?";
    // A negative e_lfanew becomes a huge size_t, which readAt turns down.
    size_t ntOffset = size_t(dos.e_lfanew);
    DWORD imports = 0;
    if (!readAt(image, ntOffset, nt) || nt.Signature != IMAGE_NT_SIGNATURE ||
        !importDirectory(image, nt, ntOffset, imports))
        return "?";
    size_t sections = ntOffset + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                      nt.FileHeader.SizeOfOptionalHeader;
    // Turns a loaded address into a file offset: with a section at 0x2000 stored at 0x600, 0x2010
    // gives 0x610. An address in no section gives the image's size, where no read succeeds.
    auto fileOffset = [&](DWORD rva) -> size_t {
        for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER section;
            if (!readAt(image, sections + i * sizeof section, section))
                break;
            if (rva >= section.VirtualAddress &&
                rva < section.VirtualAddress + section.SizeOfRawData)
                return rva - section.VirtualAddress + section.PointerToRawData;
        }
        return image.size();
    };
    std::string names;
    IMAGE_IMPORT_DESCRIPTOR entry;
    // A descriptor with a zero Name marks the table's end.
    for (size_t at = fileOffset(imports); readAt(image, at, entry) && entry.Name;
         at += sizeof entry) {
        size_t name = fileOffset(entry.Name);
        if (name >= image.size())
            break;
        names += (names.empty() ? "" : " ") + std::string(image.c_str() + name);
    }
    return names;
}
