#include "wizard_loop.h"

#include "installer_ids.h"
#include "message_boxes.h"
#include "wizard_state.h"

namespace {

// A page ends with this to leave the wizard; with 0 after it changed CurrentPage.
constexpr ULONG kLeaveWizard = 1;

HPOINTER InstallerIcon() {
    static const HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, PTR_INSTALLER);
    return icon;
}

// Until the wizard's pages are built, the first page is a placeholder whose one button,
// "Exit Installation", leaves the installer; closing it does the same.
MRESULT EXPENTRY PageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        WizardWindow = page;
        if (const char* caption = BoxCaption()) WinSetWindowText(page, caption);
        if (HPOINTER icon = InstallerIcon()) WinSendMsg(page, WM_SETICON, MPFROMLONG(icon), MPVOID);
        return MRFROMLONG(FALSE);
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case ID_EXIT_INSTALLATION:
        case DID_CANCEL:
            WinDismissDlg(page, kLeaveWizard);
            break;
        }
        return MRFROMLONG(0);
    }
    return WinDefDlgProc(page, msg, mp1, mp2);
}

} // namespace

ULONG RunWizard() {
    for (;;) {
        ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PageProc, NULLHANDLE,
                                 DLG_FIRST_PAGE + CurrentPage.load(), nullptr);
        WizardWindow = NULLHANDLE;
        if (result == kLeaveWizard || result == DID_ERROR) return result;
    }
}
