#include "user_interface.h"

#include "user_library.h"
#include "win.h"

#include <cstdio>

// Without the window library the text still reaches the user where a
// console or a redirection shows it.
void showMessageBox(const char* text, const char* caption, BoxIcon icon) {
    const UserLibrary* user = userLibrary();
    if (!user) {
        fprintf(stderr, "%s: %s\n", caption, text);
        return;
    }
    UINT style = MB_OK | (icon == BoxIcon::error ? MB_ICONERROR : MB_ICONINFORMATION);
    user->messageBox(nullptr, text, caption, style);
}

void releaseConsole() {
    FreeConsole();
}
