// Whole-file reads and writes of the benchmarks' installations, and the
// layout they share.
#pragma once

#include <cstdio>
#include <string>

// jvm.cfg's directory under jre\lib for programs of this build's architecture.
inline std::string jvmCfgDirectory() {
    return sizeof(void*) == 8 ? "\\jre\\lib\\amd64" : "\\jre\\lib\\i386";
}

inline bool writeText(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && ok;
}

inline std::string fileBytes(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    char block[65536];
    size_t got = 0;
    while ((got = fread(block, 1, sizeof block, file)) > 0)
        bytes.append(block, got);
    fclose(file);
    return bytes;
}
