// Code page 932 as the fuzz targets' models see it, written apart from the
// launchers' table: lead bytes 81-9F and E0-FC, second bytes 40-7E and 80-FC.
#pragma once

#include "ansi_text.h"

inline const unsigned char leadBytes932[leadByteRangeBytes] = {0x81, 0x9f, 0xe0, 0xfc};

inline bool isLead932(char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
}

inline bool isSecond932(char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return b >= 0x40 && b <= 0xfc && b != 0x7f;
}
