#include "text.h"

#include "allocation.h"
#include "ansi_text.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const lineBlanks = " \r\n\t";

namespace {

// Both are shared by the whole process without a lock, so their functions must not run on two
// threads at once.
char* scratchText = nullptr;
char* numberText = nullptr;

char* allocateText(size_t length) {
    char* t = static_cast<char*>(allocateMemory(length + 1));
    t[length] = '\0';
    return t;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

char* concatStrings(const char* a, const char* b, const char* c, const char* d, const char* e) {
    const char* parts[] = {a, b, c, d, e};
    // Measured first, so that one allocation fits all parts; with every part absent the result is
    // an empty text.
    size_t total = 0;
    for (const char* p : parts)
        if (p)
            total += strlen(p);
    char* result = allocateText(total);
    char* end = result;
    for (const char* p : parts) {
        if (!p)
            continue;
        size_t n = strlen(p);
        memcpy(end, p, n);
        end += n;
    }
    *end = '\0';
    return result;
}

const char* concatScratch(const char* a, const char* b, const char* c, const char* d,
                          const char* e) {
    // Join first: an argument may be the old scratch text itself.
    char* joined = concatStrings(a, b, c, d, e);
    free(scratchText);
    scratchText = joined;
    return scratchText;
}

char* copyPrefix(const char* t, size_t n) {
    char* result = allocateText(n);
    size_t i = 0;
    if (t)
        for (; i < n && t[i]; ++i)
            result[i] = t[i];
    // Ends the text where t ran out; allocateText put its terminator only at n.
    result[i] = '\0';
    return result;
}

// The set's bytes are single-byte characters: a second byte is never trimmed.
char* trimCharacters(const char* t, const char* set) {
    if (!t)
        return nullptr;
    const char* start = t;
    while (*start && characterLength(start) == 1 && strchr(set, *start))
        ++start;
    const char* end = start;
    for (const char* p = start; *p; p = nextCharacter(p))
        if (characterLength(p) == 2 || !strchr(set, *p))
            end = nextCharacter(p);
    return copyPrefix(start, size_t(end - start));
}

char* assignString(char** slot, char* t) {
    // Storing the pointer that the slot already holds must not free it.
    if (*slot != t)
        free(*slot);
    *slot = t;
    return t;
}

bool isNullOrEmpty(const char* t) {
    return !t || !*t;
}

bool endsWithChar(const char* t, char c) {
    if (isNullOrEmpty(t))
        return c == '\0';
    const char* last = lastCharacter(t);
    return characterLength(last) == 1 && *last == c;
}

char* stripTrailingChar(char* t, char c) {
    if (isNullOrEmpty(t))
        return t;
    char* end = t;
    for (char* p = t; *p; p += characterLength(p))
        if (characterLength(p) == 2 || *p != c)
            end = p + characterLength(p);
    *end = '\0';
    return t;
}

// Only whole characters are replaced: a second byte that equals a is part of
// another character.
char* replaceCharInPlace(char* t, char a, char b) {
    if (!t)
        return t;
    for (char* p = t; *p; p += characterLength(p))
        if (characterLength(p) == 1 && *p == a)
            *p = b;
    return t;
}

char* copyReplacingChar(const char* t, char a, char b) {
    if (!t)
        return nullptr;
    return replaceCharInPlace(concatStrings(t), a, b);
}

const char* intToText(int32_t n) {
    if (!numberText)
        numberText = static_cast<char*>(allocateMemory(16));
    // The longest result, -2147483648, takes 12 bytes with its terminator.
    snprintf(numberText, 16, "%ld", static_cast<long>(n));
    return numberText;
}

char* copyLowerCase(const char* t) {
    char* copy = concatStrings(t);
    for (char* p = copy; *p; p += characterLength(p))
        if (characterLength(p) == 1)
            *p = asciiLower(*p);
    return copy;
}

size_t fileNameStart(const char* path) {
    size_t start = 0;
    for (const char* p = path; *p; p = nextCharacter(p))
        if (*p == '\\' || *p == '/' || *p == ':')
            start = size_t(p - path) + 1;
    return start;
}

bool startsWith(const char* t, const char* prefix) {
    return t && strncmp(t, prefix, strlen(prefix)) == 0;
}

// Character by character: a double-byte character matches only itself, so
// its second byte is never folded as a letter.
bool startsWithIgnoreCase(const char* t, const char* prefix) {
    if (!t)
        return false;
    while (*prefix) {
        size_t length = characterLength(prefix);
        if (characterLength(t) != length)
            return false;
        if (length == 2 ? memcmp(t, prefix, 2) != 0 : asciiLower(*t) != asciiLower(*prefix))
            return false;
        t += length;
        prefix += length;
    }
    return true;
}

// The suffix must begin where a character of t begins.
bool endsWithIgnoreCase(const char* t, const char* suffix) {
    size_t length = strlen(t);
    size_t suffixLength = strlen(suffix);
    return length >= suffixLength && isCharacterStart(t, length - suffixLength) &&
           equalsIgnoreCase(t + length - suffixLength, suffix);
}

bool equalsIgnoreCase(const char* a, const char* b) {
    return strlen(a) == strlen(b) && startsWithIgnoreCase(a, b);
}
