/*
 * Reads a PE image held whole in a string and reports its machine, subsystem and import names. The
 * walk follows the file's own chain: DOS header, NT signature, file header, optional header,
 * section table, import descriptors. Each record is copied out through a bounds check, so a short
 * file or one of another format ends the walk early, with valid still false if the headers were
 * not all read.
 */
#include "pe_image.h"

#include "win.h"

#include <cstddef>
#include <cstring>

namespace {

template <typename Record> bool readAt(const std::string& image, size_t offset, Record& record) {
    // The subtraction cannot wrap, because the first test has already ruled out an offset beyond
    // the end.
    if (offset > image.size() || image.size() - offset < sizeof record)
        return false;
    memcpy(&record, image.data() + offset, sizeof record);
    return true;
}

// The file offset of a virtual address, or the image's size when no section
// holds it.
size_t fileOffset(const std::string& image, size_t sections, WORD count, DWORD rva) {
    for (WORD i = 0; i < count; ++i) {
        IMAGE_SECTION_HEADER section;
        if (!readAt(image, sections + i * sizeof section, section))
            break;
        // For example, rva 0x2010 in a section at 0x2000 whose bytes start at 0x600 in the file
        // gives offset 0x610.
        if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.SizeOfRawData)
            return rva - section.VirtualAddress + section.PointerToRawData;
    }
    return image.size();
}

} // namespace

PeImage readPeImage(const std::string& image) {
    PeImage pe;
    IMAGE_DOS_HEADER dos;
    DWORD signature = 0;
    IMAGE_FILE_HEADER file;
    if (!readAt(image, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE)
        return pe;
    size_t at = size_t(dos.e_lfanew);
    if (!readAt(image, at, signature) || signature != IMAGE_NT_SIGNATURE ||
        !readAt(image, at + sizeof signature, file))
        return pe;
    size_t optional = at + sizeof signature + sizeof file;
    // The optional header's layout depends on its magic: PE32+ has 64-bit
    // fields and no BaseOfData, so its data directories lie further on.
    DWORD imports = 0;
    IMAGE_OPTIONAL_HEADER32 header32;
    IMAGE_OPTIONAL_HEADER64 header64;
    if (!readAt(image, optional, pe.magic))
        return pe;
    if (pe.magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC && readAt(image, optional, header32)) {
        pe.subsystem = header32.Subsystem;
        imports = header32.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    } else if (pe.magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC && readAt(image, optional, header64)) {
        pe.subsystem = header64.Subsystem;
        imports = header64.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    } else {
        return pe;
    }
    pe.valid = true;
    pe.machine = file.Machine;
    // The section table starts where the file says its optional header ends, which need not be the
    // size of the struct.
    size_t sections = optional + file.SizeOfOptionalHeader;
    IMAGE_IMPORT_DESCRIPTOR entry;
    // A descriptor without a name ends the list. An address that no section holds becomes the
    // image's size, where readAt fails and ends it too.
    for (size_t descriptor = fileOffset(image, sections, file.NumberOfSections, imports);
         imports && readAt(image, descriptor, entry) && entry.Name; descriptor += sizeof entry) {
        size_t name = fileOffset(image, sections, file.NumberOfSections, entry.Name);
        if (name >= image.size())
            break;
        pe.imports.push_back(std::string(image.c_str() + name));
    }
    return pe;
}
