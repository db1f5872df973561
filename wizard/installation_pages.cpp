// The Progress page, which runs the installation, and the Completion page after it; their work
// is in progress_page.cpp.
#include "page_common.h"
#include "page_handlers.h"
#include "page_procedure.h"
#include "progress_page.h"

HWND OpenProgress(HWND page) {
    InitialiseProgressPage(page);
    // The page holds the focus itself: Enter, which presses the button with the focus, must not
    // stop the installation by accident; "Exit Installation" stays one click or Tab away.
    return page;
}

void NextOnProgress(HWND page) {
    ShowPage(page, Completion);
}

HWND OpenCompletion(HWND page) {
    InitialiseCompletionPage(page);
    return WinWindowFromID(page, ID_NEXT);
}

void NextOnCompletion(HWND page) {
    Finish(page);
    WinDismissDlg(page, DismissToLeaveWizard);
}
