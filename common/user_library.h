// The window library (user32) of the launchers' rare paths: the message box,
// the Java home prompt, and the windows of the IDE launchers' DDE thread.
// The compiler launcher starts without it: it is taken from the system
// directory when one of them runs. Where the process has it already (the IDE
// launchers import it, WinINet brings it), nothing is loaded.
#pragma once

#include "win.h"

struct UserLibrary {
    decltype(&MessageBoxA) messageBox;
    decltype(&DialogBoxParamA) dialogBoxParam;
    decltype(&EndDialog) endDialog;
    decltype(&GetDlgItem) getDlgItem;
    decltype(&GetDlgItemTextA) getDlgItemText;
    decltype(&SetDlgItemTextA) setDlgItemText;
    decltype(&EnableWindow) enableWindow;
    decltype(&SetFocus) setFocus;
    decltype(&SendMessageA) sendMessage;
    decltype(&GetWindowRect) getWindowRect;
    decltype(&GetSystemMetrics) getSystemMetrics;
    decltype(&SetWindowPos) setWindowPos;
    decltype(&SetWindowTextA) setWindowText;
    decltype(&GetWindowTextLengthA) getWindowTextLength;
    decltype(&RegisterClassExA) registerClassEx;
    decltype(&CreateWindowExA) createWindowEx;
};

// Loaded once, every function found; none when the library or one of them
// cannot be had.
const UserLibrary* userLibrary();
