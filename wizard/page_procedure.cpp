#include "page_procedure.h"

#include "install_state.h"
#include "installer_ids.h"
#include "message_boxes.h"
#include "page_common.h"
#include "page_layout.h"
#include "page_table.h"
#include "progress_page.h"
#include "unattended_run.h"
#include "wizard_messages.h"
#include "wizard_state.h"

namespace {

HPOINTER InstallerIcon() {
    static const HPOINTER icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, PTR_INSTALLER);
    return icon;
}

WizardPage PageShown() {
    return static_cast<WizardPage>(CurrentPage.load());
}

// A page that waits for work of another thread: the update check, the installation.
bool PageWaits() {
    auto waits = BehaviourOf(PageShown()).waits;
    return waits && waits();
}

// The clock over a page that waits, the arrow otherwise; over "Exit Installation", which
// still works while the page waits, the arrow as well.
HPOINTER PagePointer(ULONG controlId, HPOINTER usual) {
    if (!PageWaits() || controlId == ID_EXIT_INSTALLATION) return usual;
    return WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
}

// The common first steps of every page, then its own; returns whether the focus was set.
BOOL OpenPage(HWND page) {
    WizardPage which = PageShown();
    PageLayout(page, which);
    WizardWindow = page;
    if (const char* caption = BoxCaption()) WinSetWindowText(page, caption);
    WinSendMsg(page, WM_SETICON, MPFROMLONG(InstallerIcon()), MPVOID);
    WinEnableControl(page, ID_BACK, FALSE);
    WinInvalidateRect(page, nullptr, TRUE);
    HWND focus = BehaviourOf(which).open(page);
    // The pointer tells at once whether this page waits (the one before may have waited).
    WinSetPointer(HWND_DESKTOP,
                  PagePointer(0, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE)));
    // The page may have ended already (a worker's message during a notice). The page itself
    // may take the focus, when no button should.
    if (focus && (focus == page || WinIsWindowEnabled(focus))) {
        WinSetFocus(HWND_DESKTOP, focus);
        return TRUE;
    }
    return FALSE;
}

void ExitPressed(HWND page) {
    if (InstallState.load() == InstallStateValue::Installing) {
        InstallState = InstallStateValue::Aborted;
        return;
    }
    WinDismissDlg(page, DismissToLeaveWizard);
}

void BackPressed(HWND page) {
    if (auto target = BackTarget(PageShown(), CurrentFacts())) ShowPage(page, *target);
}

} // namespace

MRESULT EXPENTRY WizardPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        const BOOL focused = OpenPage(page);
        if (RunsUnattended()) WinPostMsg(page, UM_ANSWER_PAGE, MPVOID, MPVOID);
        return MRFROMLONG(focused);
    }
    case UM_ANSWER_PAGE:
        // A page that waits for work goes on by itself when the work is done.
        if (!PageWaits()) AnswerPage(page, PageShown());
        return MRFROMLONG(0);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case ID_NEXT:
            BehaviourOf(PageShown()).next(page);
            break;
        case ID_BACK:
            BackPressed(page);
            break;
        case ID_EXIT_INSTALLATION:
            ExitPressed(page);
            break;
        case ID_RELEASE_NOTES:
            ShowReleaseNotes(page);
            break;
        }
        return MRFROMLONG(0);
    case WM_CONTROLPOINTER:
        return MRFROMLONG(PagePointer(SHORT1FROMMP(mp1), LONGFROMMP(mp2)));
    case WM_MOUSEMOVE:
        if (!PageWaits()) break;
        WinSetPointer(HWND_DESKTOP, PagePointer(0, 0));
        return MRFROMLONG(TRUE);
    case WM_DESTROY:
        RememberPagePosition(page);
        break;
    case WM_CLOSE:
        WinPostMsg(page, WM_COMMAND, MPFROMSHORT(ID_EXIT_INSTALLATION),
                   MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return MRFROMLONG(0);
    case WM_CONTROL:
        if (auto control = BehaviourOf(PageShown()).control)
            control(page, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), mp2);
        return MRFROMLONG(0);
    case UM_PROGRESS:
        ShowProgress(page);
        return MRFROMLONG(0);
    case UM_INSTALL_ENDED:
        FinishInstallation(page);
        return MRFROMLONG(0);
    case UM_VIEWER_CLOSED:
        // Only the pages with the release notes button disabled Next for the viewer; on any
        // other page (Progress above all) Next keeps the state its page gave it.
        if (WinWindowFromID(page, ID_RELEASE_NOTES)) {
            WinEnableControl(page, ID_RELEASE_NOTES, TRUE);
            WinEnableControl(page, ID_NEXT, TRUE);
            // Back from the viewer the person goes on with Next, not with "Exit Installation",
            // where the focus went when the two buttons were disabled.
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(page, ID_NEXT));
        }
        return MRFROMLONG(0);
    }
    return WinDefDlgProc(page, msg, mp1, mp2);
}
