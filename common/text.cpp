/*
 * Builds, compares and edits byte strings for the rest of the program. New texts get their memory
 * from allocateText, mostly by way of concatStrings or copyPrefix, and are released with free. Two
 * results are shared buffers instead, the scratch text and the number text, which a later call
 * overwrites. Letter case is folded for ASCII only, so comparisons do not depend on the locale.
 */
#include "text.h"

#include "allocation.h"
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

char* trimCharacters(const char* t, const char* set) {
    if (!t)
        return nullptr;
    size_t n = strlen(t);
    size_t start = strspn(t, set);
    size_t end = n;
    // With the set lineBlanks, "  a b \n" has start 2 and end going from 7 to 5, which leaves "a
    // b". For a text of blanks alone start equals n, the loop does not run and the copy is empty.
    while (end > start && strchr(set, t[end - 1]))
        --end;
    return copyPrefix(t + start, end - start);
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
    return t[strlen(t) - 1] == c;
}

char* stripTrailingChar(char* t, char c) {
    if (isNullOrEmpty(t))
        return t;
    size_t n = strlen(t);
    while (n > 0 && t[n - 1] == c)
        t[--n] = '\0';
    return t;
}

char* replaceCharInPlace(char* t, char a, char b) {
    if (!t)
        return t;
    for (char* p = t; *p; ++p)
        if (*p == a)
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
    for (char* p = copy; *p; ++p)
        *p = asciiLower(*p);
    return copy;
}

// For C:\bin\java.exe the result is 7; a path without separators gives 0, and one ending in a
// separator gives its full length.
size_t fileNameStart(const char* path) {
    size_t start = 0;
    for (size_t i = 0; path[i]; ++i)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            start = i + 1;
    return start;
}

bool startsWith(const char* t, const char* prefix) {
    return t && strncmp(t, prefix, strlen(prefix)) == 0;
}

bool startsWithIgnoreCase(const char* t, const char* prefix) {
    if (!t)
        return false;
    for (; *prefix; ++t, ++prefix)
        if (*t == '\0' || asciiLower(*t) != asciiLower(*prefix))
            return false;
    return true;
}

bool endsWithIgnoreCase(const char* t, const char* suffix) {
    size_t length = strlen(t);
    size_t suffixLength = strlen(suffix);
    // The length test comes first, as a longer suffix would put the pointer before the start of t.
    return length >= suffixLength && equalsIgnoreCase(t + length - suffixLength, suffix);
}

bool equalsIgnoreCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (asciiLower(*a) != asciiLower(*b))
            return false;
    // At least one text has ended here, so they are equal only if both have.
    return *a == *b;
}
