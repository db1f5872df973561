// The Progress page, which runs the installation, and the Completion page after it; their work
// is in progress_page.cpp.
#include "page_common.h"
#include "page_handlers.h"
#include "page_procedure.h"
#include "progress_page.h"

HWND OpenProgress(HWND page) {
    InitialiseProgressPage(page);
    return WinWindowFromID(page, ID_EXIT_INSTALLATION);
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
