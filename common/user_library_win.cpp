#include "user_library.h"

#include "system_library.h"

namespace {

template <typename Function> bool find(HMODULE module, const char* name, Function& function) {
    function = libraryFunction<Function>(module, name);
    return function != nullptr;
}

bool loadUserLibrary(UserLibrary& user) {
    HMODULE module = GetModuleHandleA("user32.dll");
    DWORD error = ERROR_SUCCESS;
    if (!module)
        module = loadSystemLibrary("user32.dll", &error);
    return module && find(module, "MessageBoxA", user.messageBox) &&
           find(module, "DialogBoxParamA", user.dialogBoxParam) &&
           find(module, "EndDialog", user.endDialog) &&
           find(module, "GetDlgItem", user.getDlgItem) &&
           find(module, "GetDlgItemTextA", user.getDlgItemText) &&
           find(module, "SetDlgItemTextA", user.setDlgItemText) &&
           find(module, "EnableWindow", user.enableWindow) &&
           find(module, "SetFocus", user.setFocus) &&
           find(module, "SendMessageA", user.sendMessage) &&
           find(module, "GetWindowRect", user.getWindowRect) &&
           find(module, "GetSystemMetrics", user.getSystemMetrics) &&
           find(module, "SetWindowPos", user.setWindowPos) &&
           find(module, "SetWindowTextA", user.setWindowText) &&
           find(module, "GetWindowTextLengthA", user.getWindowTextLength) &&
           find(module, "RegisterClassExA", user.registerClassEx) &&
           find(module, "CreateWindowExA", user.createWindowEx);
}

} // namespace

// Kept for the process's life, as the library is. The first call may come
// from the main thread and the DDE thread at once: the initialisation of a
// static runs once.
const UserLibrary* userLibrary() {
    static UserLibrary user;
    static const bool loaded = loadUserLibrary(user);
    return loaded ? &user : nullptr;
}
