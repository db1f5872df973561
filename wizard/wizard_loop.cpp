#include "wizard_loop.h"

#include "installer_ids.h"
#include "page_procedure.h"
#include "wizard_state.h"

ULONG RunWizard() {
    for (;;) {
        ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, WizardPageProc, NULLHANDLE,
                                 DLG_FIRST_PAGE + CurrentPage.load(), nullptr);
        WizardWindow = NULLHANDLE;
        if (result == kLeaveWizard || result == DID_ERROR) return result;
    }
}
