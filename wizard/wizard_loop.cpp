/*
 * Opens the page named by CurrentPage as a modal dialog, and again after each dismissal.
 */
#include "wizard_loop.h"

#include "page_procedure.h"
#include "wizard_page.h"
#include "wizard_state.h"

ULONG RunWizard() {
    for (;;) {
        ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, WizardPageProc, NULLHANDLE,
                                 TemplateOf(static_cast<WizardPage>(CurrentPage.load())), nullptr);
        WizardWindow = NULLHANDLE;
        // Any other result reopens the loop on CurrentPage.
        if (result == DismissToLeaveWizard || result == DID_ERROR) return result;
    }
}
