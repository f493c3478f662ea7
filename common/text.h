// Texts: NUL-terminated byte strings from malloc. Every function returning
// "char*" hands a new text to the caller, except where noted. The functions
// that look for a character or fold case walk the text by character
// (ansi_text.h): the second byte of a double-byte character is never taken
// for a '\', a letter or any other ASCII character.
#pragma once

#include <cstddef>
#include <cstdint>

// The given texts joined in order; absent ones are skipped. Never none.
char* concatStrings(const char* a = nullptr, const char* b = nullptr, const char* c = nullptr,
                    const char* d = nullptr, const char* e = nullptr);

// The same join, kept as the process-wide scratch text until the next
// concatScratch or javaHomeValid call. Owned here; do not free.
const char* concatScratch(const char* a = nullptr, const char* b = nullptr, const char* c = nullptr,
                          const char* d = nullptr, const char* e = nullptr);

// The first n characters of t (fewer when t is shorter); none counts as empty.
char* copyPrefix(const char* t, size_t n);

// t without the leading and trailing characters that occur in set; none for none.
char* trimCharacters(const char* t, const char* set);

// The trim set of configuration and jvm.cfg lines.
extern const char* const lineBlanks;

// Frees what *slot held, stores t there and returns it.
char* assignString(char** slot, char* t);

bool isNullOrEmpty(const char* t);

// Whether the last character is c; for none or "" whether c is the terminator.
bool endsWithChar(const char* t, char c);

// In place: every trailing c removed. Returns t.
char* stripTrailingChar(char* t, char c);

// In place: every a replaced by b. Returns t.
char* replaceCharInPlace(char* t, char a, char b);

// A copy with every a replaced by b; none for none.
char* copyReplacingChar(const char* t, char a, char b);

// Decimal digits of n in one shared 16-character buffer, overwritten by the
// next call. Owned here; do not free.
const char* intToText(int32_t n);

// A copy with the ASCII letters in lower case; other characters unchanged.
char* copyLowerCase(const char* t);

// Where the file name of a path starts: after its last '\', '/' or ':'.
size_t fileNameStart(const char* path);

bool startsWith(const char* t, const char* prefix);
bool startsWithIgnoreCase(const char* t, const char* prefix);
bool endsWithIgnoreCase(const char* t, const char* suffix);
bool equalsIgnoreCase(const char* a, const char* b);

// Whether the file or directory exists.
bool pathExists(const char* path);

// Whether dir is a Java home of either layout (java_layout.h). The paths it
// tests become the scratch text, dir\jre\bin\java.exe first.
bool javaHomeValid(const char* dir);
