// The headers of a Windows program or library, read from its bytes: PE32
// (32-bit) and PE32+ (64-bit) images alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PeImage {
    bool valid = false;
    uint16_t machine = 0;             // IMAGE_FILE_MACHINE_I386, _AMD64, ...
    uint16_t magic = 0;               // 0x10b for PE32, 0x20b for PE32+
    uint16_t subsystem = 0;           // IMAGE_SUBSYSTEM_WINDOWS_GUI, _CUI, ...
    std::vector<std::string> imports; // the libraries the loader maps first
};

PeImage readPeImage(const std::string& bytes);
