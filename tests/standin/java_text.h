// Java strings as the stand-in VM reads them from C texts and writes them
// into its record.
#pragma once

#include <string>

// Modified UTF-8, the form the JNI specification gives C texts of Java strings:
//
//   text  = { char } 0x00
//   char  = 0x01..0x7F                  U+0001..U+007F
//         | 0xC0 0x80                   U+0000 (the one overlong form)
//         | 0xC2..0xDF cont             U+0080..U+07FF
//         | 0xE0 0xA0..0xBF cont        U+0800..U+0FFF
//         | 0xE1..0xEF cont cont        U+1000..U+FFFF, surrogates included
//   cont  = 0x80..0xBF
//
// A character above U+FFFF is its two UTF-16 surrogates, each in the
// three-byte form; UTF-8's four-byte forms (0xF0..0xF4), every other overlong
// form and a byte 0x00 inside the text are not modified UTF-8.
struct Utf8Reading {
    std::u16string units; // the Java string's UTF-16
    bool wellFormed = true;
    size_t offset = 0;  // the first byte of the sequence that breaks the grammar
    std::string reason; // what is wrong there
};

Utf8Reading readModifiedUtf8(const char* text);

// The record's form of a Java string: the UTF-8 of its characters, a lone
// surrogate (which no well-formed UTF-16 holds) in the three-byte form of its
// code point. Valid UTF-8 never holds those, so the form is unambiguous.
std::string recordedText(const std::u16string& units);
