#include "wizard_notices.h"

#include "installer_ids.h"
#include "wizard_messages.h"
#include "wizard_state.h"

void NotifyProgress() {
    WinSendMsg(WizardWindow.load(), UM_PROGRESS, nullptr, nullptr);
}

void SetInstallStatus(const char* text) {
    WinSetDlgItemText(WizardWindow.load(), ID_TEXT_3, text);
}

void NotifyInstallEnded() {
    WinSendMsg(WizardWindow.load(), UM_INSTALL_ENDED, nullptr, nullptr);
}

void HandBackFromUpdateCheck() {
    const HWND wizard = WizardWindow.load();
    WinEnableWindow(WinWindowFromID(wizard, ID_NEXT), TRUE);
    WinEnableWindow(WinWindowFromID(wizard, ID_EXIT_INSTALLATION), TRUE);
    // As a press of Next would; the wizard moves on while the check's thread waits.
    WinSendMsg(wizard, WM_COMMAND, MPFROMSHORT(ID_NEXT), MPVOID);
}
