// The ANSI code page at either end of a conversation. A command's text is in
// the code page of the launcher that sent it, and launchers of two code
// pages meet on one desktop: the build whose code page is UTF-8 beside the
// ANSI build, or launchers started in two locales. Each instance window
// carries its process's code page, which the other end reads.
#pragma once

#include "win.h"

// Marks the instance window with this process's ANSI code page.
void markCodePage(HWND instanceWindow);

// The code page a client window's launcher writes its commands in; 0 for a
// window that carries none (a DDE client that is no launcher), whose
// commands are taken as they come.
UINT codePageOf(HWND client);

// Whether every text of that code page has an exact form in this process's
// code page: the same one, none, or this process's is UTF-8.
bool takesTextsOf(UINT codePage);

// The command in this process's code page, converted through UTF-16 (a new
// text); none when it is no valid text of the code page it came in, or has
// no exact form here.
char* commandInOwnCodePage(const char* command, UINT codePage);
