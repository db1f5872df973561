/*
 * Carries the wizard from page to page and helps pages set and read their controls. ShowPage
 * records the next page in CurrentPage, counts the move in PagesShown and dismisses the current
 * dialog, after which the next page is shown. CurrentFacts gathers the flags that page navigation
 * decides on. SetDestination keeps the chosen directory in InstallChoices and publishes it as
 * %USERPATH%.
 */
#include "page_common.h"

#include "driver_probe.h"
#include "ftp_probe.h"
#include "install_choices.h"
#include "install_thread.h"
#include "installer_variables.h"
#include "page_procedure.h"
#include "text_viewer.h"
#include "update/update_check.h"
#include "wizard_state.h"

#include <cstdio>

namespace {

constexpr const char* kReadmeFile = "readme.txt";

} // namespace

std::atomic<unsigned> PagesShown{0};

void ShowPage(HWND page, WizardPage next) {
    ++PagesShown;
    // CurrentPage is set before the dismissal, so whatever shows the next page afterwards finds
    // the new value.
    CurrentPage = next;
    WinDismissDlg(page, DismissToShowCurrentPage);
}

NavigationFacts CurrentFacts() {
    NavigationFacts facts;
    facts.ftpClientAvailable = FtpClientAvailable.load() != 0;
    facts.checkForUpdates = InstallChoices.CheckForUpdates.load();
    facts.checkEndedWithoutNewer = CheckEndedWithoutNewer.load();
    facts.expressInstall = InstallChoices.ExpressInstall.load();
    facts.driverLoaded = IsDriverLoaded() != 0;
    return facts;
}

void ShowReleaseNotes(HWND page) {
    ExtractSupportFile(kReadmeFile);
    WinEnableControl(page, ID_RELEASE_NOTES, FALSE);
    WinEnableControl(page, ID_NEXT, FALSE);
    // If the viewer does not start, both buttons are enabled again at once; otherwise they stay
    // disabled until the viewer closes.
    if (!StartTextViewer(kReadmeFile)) {
        WinEnableControl(page, ID_RELEASE_NOTES, TRUE);
        WinEnableControl(page, ID_NEXT, TRUE);
    }
}

void EnableBackAndNext(HWND page) {
    WinEnableControl(page, ID_BACK, TRUE);
    WinEnableControl(page, ID_NEXT, TRUE);
}

void SetExpandedText(HWND page, ULONG id, const char* text) {
    std::string expanded = ExpandVariables(text);
    WinSetDlgItemText(page, id, expanded.c_str());
}

void TickChoice(HWND page, bool first, ULONG secondId) {
    WinCheckButton(page, first ? ID_CHOICE_1 : secondId, 1);
}

bool Ticked(HWND page, ULONG id) {
    return WinQueryButtonCheckstate(page, id) != 0;
}

// The destination becomes %USERPATH%.
static_assert(kPathValueSize == DestinationDirMax + 1, "%USERPATH% holds a destination");

void SetDestination(const std::string& directory) {
    // The copy is cut to the size of DestinationDir, and %USERPATH% is then set from that copy.
    std::snprintf(InstallChoices.DestinationDir, sizeof InstallChoices.DestinationDir, "%s",
                  directory.c_str());
    Variables().Set("%USERPATH%", InstallChoices.DestinationDir);
}
