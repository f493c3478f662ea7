#include "java_home.h"

#include "messages.h"
#include "process_flags.h"
#include "resource.h"
#include "system_library.h"
#include "text.h"
#include "user_library.h"
#include "win.h"

#include <cderr.h>
#include <commdlg.h>

#include <cstring>

namespace {

// The entry survives between showings, so a rejected one reappears.
char javaHomeEntry[MAX_PATH] = "";
// A suggested entry is the machine's, offered for the user's OK as it is.
bool entrySuggested = false;

// Pairs of label and pattern; the literal's own terminator adds the second NUL that ends the list.
const char openDialogFilter[] = "Java Executable\0java.exe\0";

// Inside the dialog, which runs only with the window library.
const UserLibrary& user() {
    return *userLibrary();
}

typedef BOOL(WINAPI* GetOpenFileNameFunction)(OPENFILENAMEA* open);
typedef DWORD(WINAPI* CommDlgExtendedErrorFunction)();

// The common dialogs serve only the Browse button; every launch that never
// browses is spared their start-up cost. They stay loaded once loaded.
struct CommonDialogs {
    GetOpenFileNameFunction getOpenFileName = nullptr;
    CommDlgExtendedErrorFunction extendedError = nullptr;
};

// The static handle keeps the library for later calls; a failed load is tried again at the next
// Browse. Both functions must be found, as browse calls either without a further check.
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
    if (user().getDlgItemText(dialog, IDC_JAVA_HOME_EDIT, javaHomeEntry, MAX_PATH) == 0)
        javaHomeEntry[0] = '\0';
}

void centreOnScreen(HWND dialog) {
    RECT rect;
    user().getWindowRect(dialog, &rect);
    int left = user().getSystemMetrics(SM_CXSCREEN) / 2 - (rect.right - rect.left) / 2;
    int top = user().getSystemMetrics(SM_CYSCREEN) / 2 - (rect.bottom - rect.top) / 2;
    user().setWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void initDialog(HWND dialog) {
    user().setDlgItemText(dialog, IDC_JAVA_HOME_EDIT, javaHomeEntry);
    centreOnScreen(dialog);
    user().setWindowText(dialog, programTitle());
    // Setting the text enabled OK; the user must edit before accepting, unless
    // the text is a suggestion, shown once.
    user().enableWindow(user().getDlgItem(dialog, IDOK), entrySuggested ? TRUE : FALSE);
    entrySuggested = false;
    HWND edit = user().getDlgItem(dialog, IDC_JAVA_HOME_EDIT);
    user().sendMessage(edit, EM_SETSEL, 0, -1);
    user().setFocus(edit);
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
        user().setDlgItemText(dialog, IDC_JAVA_HOME_EDIT, fileName);
    user().setFocus(user().getDlgItem(dialog, IDC_JAVA_HOME_EDIT));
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
        user().endDialog(dialog, INT_PTR(wParam));
        return TRUE;
    case IDCANCEL:
        user().endDialog(dialog, INT_PTR(wParam));
        return TRUE;
    case IDC_JAVA_HOME_EDIT:
        if (HIWORD(wParam) == EN_CHANGE)
            user().enableWindow(
                user().getDlgItem(dialog, IDOK),
                user().getWindowTextLength(user().getDlgItem(dialog, IDC_JAVA_HOME_EDIT)) > 0);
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
    if (!module || !userLibrary())
        return "";
    for (;;) {
        INT_PTR result = user().dialogBoxParam(module, MAKEINTRESOURCEA(IDD_JAVA_HOME), nullptr,
                                               javaHomeDialogProc, 0);
        if (result != IDOK)
            return "";
        cutJavaExeSuffix(javaHomeEntry);
        if (javaHomeValid(javaHomeEntry))
            return javaHomeEntry;
        reportMessage(msgNoSdk, javaHomeEntry, false);
    }
}
