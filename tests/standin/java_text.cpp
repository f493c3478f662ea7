/*
 * Decodes modified UTF-8 into UTF-16 units and encodes such units as UTF-8. The reader takes a
 * sequence's length from its lead byte, checks the continuation bytes, assembles the unit and only
 * then rejects overlong forms. It stops at the first fault, keeping the units decoded before it.
 * The writer joins surrogate pairs before encoding them, and the two directions share no state.
 */
#include "java_text.h"

#include <cstdio>

namespace {

std::string hexByte(unsigned char byte) {
    char text[8];
    snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

std::string codePointText(unsigned long codePoint) {
    char text[12];
    snprintf(text, sizeof text, "U+%04lX", codePoint);
    return text;
}

bool isContinuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// Why byte, first of a sequence, begins no character.
std::string leadFault(unsigned char byte) {
    if (isContinuation(byte))
        return "continuation byte " + hexByte(byte) + " begins no character";
    // Two bytes led by 0xC1 reach at most U+007F, so no continuation byte could make the form
    // valid. 0xC0 is not refused here, because 0xC0 0x80 is allowed.
    if (byte == 0xC1)
        return "0xC1 begins only overlong forms";
    if (byte >= 0xF0 && byte <= 0xF4)
        return hexByte(byte) +
               " begins a four-byte form: characters above U+FFFF go as two surrogates";
    return hexByte(byte) + " begins no character";
}

void appendUtf8(std::string& out, unsigned long codePoint) {
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

Utf8Reading readModifiedUtf8(const char* text) {
    Utf8Reading reading;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t at = 0; bytes[at];) {
        unsigned char lead = bytes[at];
        size_t length = lead < 0x80                    ? 1
                        : lead >= 0xC0 && lead <= 0xDF ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                                                       : 0;
        auto fail = [&](const std::string& reason) {
            reading.wellFormed = false;
            reading.offset = at;
            reading.reason = reason;
            return reading;
        };
        if (length == 0 || lead == 0xC1)
            return fail(leadFault(lead));
        // A zero byte is no continuation byte, so the loop stops at the terminator and never reads
        // past it. For 0xE2 0x82 and then the end, the reason reads "0xE2 needs 2 continuation
        // bytes; the text ends at byte 2".
        for (size_t i = 1; i < length; ++i)
            if (!isContinuation(bytes[at + i]))
                return fail(hexByte(lead) + " needs " + std::to_string(length - 1) +
                            " continuation byte" + (length > 2 ? "s" : "") + "; " +
                            (bytes[at + i] ? "byte " + std::to_string(at + i) + " is " +
                                                 hexByte(bytes[at + i])
                                           : "the text ends at byte " + std::to_string(at + i)));
        // The lead gives its low 5 or 4 bits, each continuation byte 6: 0xE2 0x82 0xAC becomes
        // 0x2000 | 0x80 | 0x2C = 0x20AC.
        unsigned long unit = length == 1   ? lead
                             : length == 2 ? (lead & 0x1Fu) << 6 | (bytes[at + 1] & 0x3Fu)
                                           : (lead & 0x0Fu) << 12 | (bytes[at + 1] & 0x3Fu) << 6 |
                                                 (bytes[at + 2] & 0x3Fu);
        // 0xC0 0x80 yields 0 and passes as U+0000, while 0xC0 0x81 yields 1 and fails as an
        // overlong form of U+0001.
        bool nulForm = length == 2 && unit == 0;
        if ((length == 2 && unit < 0x80 && !nulForm) || (length == 3 && unit < 0x800))
            return fail("overlong form of " + codePointText(unit));
        reading.units += char16_t(unit);
        at += length;
    }
    return reading;
}

std::string recordedText(const std::u16string& units) {
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        unsigned long codePoint = units[i];
        // The size test comes before the look at the next unit. 0xD83D 0xDE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600, and the extra step skips the low half. A lone surrogate keeps
        // its own value and takes the three-byte branch of appendUtf8.
        if (isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, codePoint);
    }
    return out;
}
