// Texts in the system's ANSI code page and in UTF-16, for the few calls that
// only have a wide form, or whose ANSI form is limited to MAX_PATH.
#pragma once

// A UTF-16 copy of t; none when t cannot be converted.
wchar_t* wideText(const char* t);

// An ANSI copy of t; none when t cannot be converted.
char* ansiText(const wchar_t* t);
