#include "ansi_text.h"

#include <cstring>

namespace {

bool leadBytes[256];
// A single-byte code page: every byte is a character, and a walk is a scan.
bool anyLeadByte = false;

// The lowest second byte of any double-byte code page.
const unsigned char lowestSecondByte = 0x40;

} // namespace

void setLeadByteRanges(const unsigned char* ranges) {
    for (bool& lead : leadBytes)
        lead = false;
    anyLeadByte = false;
    if (!ranges)
        return;
    for (size_t i = 0; i + 1 < leadByteRangeBytes && (ranges[i] || ranges[i + 1]); i += 2)
        for (unsigned b = ranges[i]; b <= ranges[i + 1] && b < 256; ++b)
            leadBytes[b] = anyLeadByte = true;
}

bool isLeadByte(char c) {
    return leadBytes[static_cast<unsigned char>(c)];
}

size_t characterLength(const char* t) {
    if (!*t)
        return 0;
    if (isLeadByte(t[0]) && static_cast<unsigned char>(t[1]) >= lowestSecondByte)
        return 2;
    return 1;
}

const char* lastCharacter(const char* t) {
    if (!anyLeadByte)
        return *t ? t + strlen(t) - 1 : t;
    const char* last = t;
    for (const char* p = t; *p; p = nextCharacter(p))
        last = p;
    return last;
}

const char* findCharacter(const char* t, char c) {
    if (!anyLeadByte)
        return c ? strchr(t, c) : nullptr;
    for (const char* p = t; *p; p = nextCharacter(p))
        if (*p == c)
            return p;
    return nullptr;
}

const char* findLastCharacter(const char* t, char c) {
    if (!anyLeadByte)
        return c ? strrchr(t, c) : nullptr;
    const char* found = nullptr;
    for (const char* p = t; *p; p = nextCharacter(p))
        if (*p == c)
            found = p;
    return found;
}

bool isCharacterStart(const char* t, size_t offset) {
    if (!anyLeadByte)
        return offset <= strlen(t);
    const char* p = t;
    while (*p && size_t(p - t) < offset)
        p = nextCharacter(p);
    return size_t(p - t) == offset;
}
