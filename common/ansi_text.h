// ANSI text walked by character. In the double-byte code pages (932, 936,
// 949, 950) a lead byte and the byte after it are one character, and that
// second byte can be an ASCII letter, '\', '[' or ']': code that looks for
// such a byte steps over whole characters. No code page's second byte lies
// below 0x40, so a NUL, a blank, a quote, a digit, '.', '/', ':' and ';' are
// always characters of their own, even after a lead byte.
#pragma once

#include <cstddef>

// The ranges' form of the system's code page record: pairs of first and last
// lead byte, ended by a pair of zeros or after leadByteRangeBytes bytes. None
// (the start-up state) leaves every byte a character of its own.
const size_t leadByteRangeBytes = 12;
void setLeadByteRanges(const unsigned char* ranges);

// The lead bytes of the process's ANSI code page, read once at start-up
// (ansi_text_win.cpp).
void loadAnsiLeadBytes();

bool isLeadByte(char c);

// The bytes of the character at t: 2 for a lead byte and its second byte,
// else 1; 0 at the terminator.
size_t characterLength(const char* t);

// The character after the one at t (t itself at the terminator).
inline const char* nextCharacter(const char* t) {
    return t + characterLength(t);
}

// Where the last character of t starts; t itself for "".
const char* lastCharacter(const char* t);

// The first and the last character c (a single byte below 0x80) of t; none
// when t holds no such character.
const char* findCharacter(const char* t, char c);
const char* findLastCharacter(const char* t, char c);

// Whether offset (at most strlen(t)) is where a character of t starts.
bool isCharacterStart(const char* t, size_t offset);
