// Loaded into a launcher by winprobe: tells which standard icon a message box
// shows. Icon handles are private to a process under Wine, so the comparison
// must run inside the process that owns the box.
#include "win.h"

extern "C" __declspec(dllexport) DWORD WINAPI iconKindOf(void* iconControl) {
    HWND control = static_cast<HWND>(iconControl);
    HICON shown = reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0));
    if (!shown || !IsWindowVisible(control))
        return 0;
    const LPCSTR standard[] = {IDI_ERROR, IDI_INFORMATION, IDI_WARNING, IDI_QUESTION};
    for (DWORD i = 0; i < 4; ++i)
        if (shown == LoadIconA(nullptr, standard[i]))
            return i + 1;
    return 5;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, void*) {
    return TRUE;
}
