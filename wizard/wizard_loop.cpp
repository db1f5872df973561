#include "wizard_loop.h"

#include "page_procedure.h"
#include "page_table.h"
#include "wizard_state.h"

ULONG RunWizard() {
    for (;;) {
        ULONG result =
            WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, WizardPageProc, NULLHANDLE,
                      BehaviourOf(static_cast<WizardPage>(CurrentPage.load())).templateId, nullptr);
        WizardWindow = NULLHANDLE;
        if (result == DismissToLeaveWizard || result == DID_ERROR) return result;
    }
}
