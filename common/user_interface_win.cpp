/*
 * Carries out the portable message box and console requests with the matching Windows calls.
 */
#include "user_interface.h"

#include "win.h"

void showMessageBox(const char* text, const char* caption, BoxIcon icon) {
    UINT style = MB_OK | (icon == BoxIcon::error ? MB_ICONERROR : MB_ICONINFORMATION);
    MessageBoxA(nullptr, text, caption, style);
}

void releaseConsole() {
    FreeConsole();
}
