// The update check (asking, then waiting for the check's thread), the newer version it found,
// and the site to download that version from.
#include "install_choices.h"
#include "page_common.h"
#include "page_handlers.h"
#include "update/update_check.h"
#include "wizard_state.h"

std::atomic<bool> AwaitingUpdateCheck{false};

namespace {

void StartUpdateCheck(HWND page) {
    WinEnableControl(page, ID_BACK, FALSE);
    WinEnableControl(page, ID_NEXT, FALSE);
    AwaitingUpdateCheck = true;
    UpdateCheckRunning = true;
    TID thread = 0;
    if (DosCreateThread(&thread, UpdateCheckThread, 0, CREATE_READY, WorkerThreadStack) !=
        NO_ERROR) {
        // No thread, no check and nobody to hand back: said so, and the wizard goes on as
        // after a check that found no newer version.
        AwaitingUpdateCheck = false;
        ReportUpdateCheckNotStarted();
        WinEnableControl(page, ID_BACK, TRUE);
        WinEnableControl(page, ID_NEXT, TRUE);
        ShowPage(page, InstallType);
        return;
    }
    ShowPage(page, UpdateCheck);
}

} // namespace

bool UpdateCheckPageWaits() {
    return AwaitingUpdateCheck.load();
}

HWND OpenUpdateCheck(HWND page) {
    if (AwaitingUpdateCheck.load()) {
        for (ULONG id : {ID_CHOICE_GROUP, ID_CHOICE_1, ID_CHOICE_2, ID_PAGE_TEXT, ID_TEXT_2})
            WinSetParent(WinWindowFromID(page, id), HWND_OBJECT, FALSE);
        WinSetDlgItemText(page, ID_TEXT_3, "Please wait while Kelvane Software is contacted...");
        WinSetDlgItemText(page, ID_PAGE_TITLE, "Getting Information from Kelvane");
        WinEnableControl(page, ID_BACK, FALSE);
        WinEnableControl(page, ID_NEXT, FALSE);
        // A check that ended between the pages could not tell this page; tell it now.
        if (!UpdateCheckRunning.load())
            WinPostMsg(page, WM_COMMAND, MPFROMSHORT(ID_NEXT), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        // The page itself takes the keys: Enter must not fall on "Exit Installation".
        return page;
    }
    TickChoice(page, InstallChoices.CheckForUpdates.load());
    EnableBackAndNext(page);
    return WinWindowFromID(page, ID_NEXT);
}

void NextOnUpdateCheck(HWND page) {
    if (AwaitingUpdateCheck.load()) {
        AwaitingUpdateCheck = false;
        ShowPage(page, NewerVersionFound.load() ? NewerVersion : InstallType);
        return;
    }
    InstallChoices.CheckForUpdates = Ticked(page, ID_CHOICE_1);
    if (InstallChoices.CheckForUpdates.load())
        StartUpdateCheck(page);
    else
        ShowPage(page, InstallType);
}

HWND OpenNewerVersion(HWND page) {
    TickChoice(page, !InstallChoices.KeepCurrentVersion.load());
    SetExpandedText(page, ID_PAGE_TEXT,
                    "The version of Kelvane Oravel that you have is not the most recent version.  "
                    "Kelvane Oravel %WEB_VER% was released on %WEB_DATE%. Kelvane Software "
                    "recommends you use this new version as it includes numerous new features "
                    "and enhancements.");
    SetExpandedText(page, ID_TEXT_2,
                    "If you would like to get version %WEB_VER%, click \"Select download site "
                    "and install new version\" then \"Next >>\"");
    EnableBackAndNext(page);
    return WinWindowFromID(page, ID_NEXT);
}

void NextOnNewerVersion(HWND page) {
    InstallChoices.KeepCurrentVersion = Ticked(page, ID_CHOICE_2);
    ShowPage(page, InstallChoices.KeepCurrentVersion.load() ? InstallType : DownloadSite);
}

HWND OpenDownloadSite(HWND page) {
    static const char* const locations[4] = {"%WEB_LOCATION1%", "%WEB_LOCATION2%",
                                             "%WEB_LOCATION3%", "%WEB_LOCATION4%"};
    for (int i = 0; i < 4; ++i)
        SetExpandedText(page, SiteRadios[i], locations[i]);
    int index = InstallChoices.DownloadSiteIndex.load();
    if (index >= 0 && index < 4) WinCheckButton(page, SiteRadios[index], 1);
    char text[512];
    WinQueryDlgItemText(page, ID_TEXT_2, sizeof text, text);
    SetExpandedText(page, ID_TEXT_2, text);
    EnableBackAndNext(page);
    return WinWindowFromID(page, ID_NEXT);
}

void NextOnDownloadSite(HWND page) {
    for (int i = 0; i < 4; ++i)
        if (Ticked(page, SiteRadios[i])) InstallChoices.DownloadSiteIndex = i;
    ShowPage(page, InstallType);
}
