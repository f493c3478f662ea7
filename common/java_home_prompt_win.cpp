#include "java_home.h"

#include "messages.h"
#include "process_flags.h"
#include "resource.h"
#include "system_library.h"
#include "text.h"
#include "win.h"

#include <cderr.h>
#include <commdlg.h>

#include <cstring>

namespace {

// The entry survives between showings, so a rejected one reappears.
char javaHomeEntry[MAX_PATH] = "";
// A suggested entry is the machine's, offered for the user's OK as it is.
bool entrySuggested = false;

const char openDialogFilter[] = "Java Executable\0java.exe\0";

typedef BOOL(WINAPI* GetOpenFileNameFunction)(OPENFILENAMEA* open);
typedef DWORD(WINAPI* CommDlgExtendedErrorFunction)();

// The common dialogs serve only the Browse button; every launch that never
// browses is spared their start-up cost. They stay loaded once loaded.
struct CommonDialogs {
    GetOpenFileNameFunction getOpenFileName = nullptr;
    CommDlgExtendedErrorFunction extendedError = nullptr;
};

bool loadCommonDialogs(CommonDialogs& dialogs) {
    static HMODULE module = nullptr;
    if (!module) {
        DWORD error = ERROR_SUCCESS;
        module = loadSystemLibrary("comdlg32.dll", &error);
    }
    if (!module)
        return false;
    dialogs.getOpenFileName = libraryFunction<GetOpenFileNameFunction>(module, "GetOpenFileNameA");
    dialogs.extendedError =
        libraryFunction<CommDlgExtendedErrorFunction>(module, "CommDlgExtendedError");
    return dialogs.getOpenFileName && dialogs.extendedError;
}

void readEntry(HWND dialog) {
    if (GetDlgItemTextA(dialog, IDC_JAVA_HOME_EDIT, javaHomeEntry, MAX_PATH) == 0)
        javaHomeEntry[0] = '\0';
}

void centreOnScreen(HWND dialog) {
    RECT rect;
    GetWindowRect(dialog, &rect);
    int left = GetSystemMetrics(SM_CXSCREEN) / 2 - (rect.right - rect.left) / 2;
    int top = GetSystemMetrics(SM_CYSCREEN) / 2 - (rect.bottom - rect.top) / 2;
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void initDialog(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_JAVA_HOME_EDIT, javaHomeEntry);
    centreOnScreen(dialog);
    SetWindowTextA(dialog, programTitle());
    // Setting the text enabled OK; the user must edit before accepting, unless
    // the text is a suggestion, shown once.
    EnableWindow(GetDlgItem(dialog, IDOK), entrySuggested ? TRUE : FALSE);
    entrySuggested = false;
    HWND edit = GetDlgItem(dialog, IDC_JAVA_HOME_EDIT);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
}

// A proposed name that is no valid file name makes the Open dialog fail at
// once; it is then shown again without one.
void browse(HWND dialog) {
    readEntry(dialog);
    browsedForJava = true;
    if (endsWithChar(javaHomeEntry, '\\'))
        javaHomeEntry[strlen(javaHomeEntry) - 1] = '\0';
    char fileName[MAX_PATH];
    lstrcpynA(fileName, javaHomeEntry, MAX_PATH);

    OPENFILENAMEA open = {};
    open.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    open.hwndOwner = dialog;
    open.lpstrFilter = openDialogFilter;
    open.nFilterIndex = 1;
    open.lpstrFile = fileName;
    open.nMaxFile = MAX_PATH;
    open.lpstrTitle = "Locate java.exe of J2SE to be used";
    open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    CommonDialogs dialogs;
    BOOL picked = FALSE;
    if (loadCommonDialogs(dialogs)) {
        picked = dialogs.getOpenFileName(&open);
        if (!picked && dialogs.extendedError() == FNERR_INVALIDFILENAME) {
            fileName[0] = '\0';
            picked = dialogs.getOpenFileName(&open);
        }
    }
    if (picked)
        SetDlgItemTextA(dialog, IDC_JAVA_HOME_EDIT, fileName);
    SetFocus(GetDlgItem(dialog, IDC_JAVA_HOME_EDIT));
}

INT_PTR CALLBACK javaHomeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        initDialog(dialog);
        return FALSE; // the focus is set already
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        readEntry(dialog);
        EndDialog(dialog, INT_PTR(wParam));
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, INT_PTR(wParam));
        return TRUE;
    case IDC_JAVA_HOME_EDIT:
        if (HIWORD(wParam) == EN_CHANGE)
            EnableWindow(GetDlgItem(dialog, IDOK),
                         GetWindowTextLengthA(GetDlgItem(dialog, IDC_JAVA_HOME_EDIT)) > 0);
        return FALSE;
    case IDC_BROWSE:
        browse(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

void suggestJavaHome(const char* home) {
    lstrcpynA(javaHomeEntry, home, MAX_PATH);
    entrySuggested = true;
}

const char* promptForJavaHome() {
    HINSTANCE module = GetModuleHandleA(nullptr);
    if (!module)
        return "";
    for (;;) {
        INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_JAVA_HOME), nullptr,
                                         javaHomeDialogProc, 0);
        if (result != IDOK)
            return "";
        cutJavaExeSuffix(javaHomeEntry);
        if (javaHomeValid(javaHomeEntry))
            return javaHomeEntry;
        reportMessage(msgNoSdk, javaHomeEntry, false);
    }
}
