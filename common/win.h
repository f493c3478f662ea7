// The project's only route to <windows.h>: lean, ANSI forms only.
#pragma once

#ifdef UNICODE
#error "The launchers use the ANSI forms of the Windows API"
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
