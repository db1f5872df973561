// Next on each page: the choices it stores and the page it leads to.
#include "boot_drive.h"
#include "browse_path.h"
#include "destination_page.h"
#include "driver_probe.h"
#include "ftp_probe.h"
#include "install_choices.h"
#include "install_thread.h"
#include "installer_variables.h"
#include "message_boxes.h"
#include "page_handlers.h"
#include "page_procedure.h"
#include "progress_page.h"
#include "text_viewer.h"
#include "update/update_check.h"
#include "wizard_state.h"

#include <cstdio>
#include <cstring>

// Set once an update-check thread has started. While it is set, Next on the UpdateCheck page reads
// the check's result instead of the checkbox; it is cleared at that Next or when the thread cannot
// be created.
std::atomic<bool> AwaitingUpdateCheck{false};

namespace {

// Stack size in bytes for the update-check thread.
constexpr ULONG kThreadStack = 32768;
constexpr const char* kReadmeFile = "readme.txt";

bool Ticked(HWND page, ULONG id) {
    return WinQueryButtonCheckstate(page, id) != 0;
}

// snprintf cuts the text to fit the buffer, and %USERPATH% is set from the buffer, so both always
// hold the same, possibly shortened, path.
void SetDestination(const std::string& directory) {
    std::snprintf(InstallChoices.DestinationDir, sizeof InstallChoices.DestinationDir, "%s",
                  directory.c_str());
    Variables().Set("%USERPATH%", InstallChoices.DestinationDir);
}

// Back and Next stay disabled, and the UpdateCheck page is shown again with AwaitingUpdateCheck
// set; both flags are set before the thread is created.
void StartUpdateCheck(HWND page) {
    WinEnableControl(page, ID_BACK, FALSE);
    WinEnableControl(page, ID_NEXT, FALSE);
    AwaitingUpdateCheck = true;
    UpdateCheckRunning = true;
    TID thread = 0;
    if (DosCreateThread(&thread, UpdateCheckThread, 0, CREATE_READY, kThreadStack) != NO_ERROR) {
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

// Collects the shared flags into the NavigationFacts the navigation functions decide on, read
// fresh at each call.
NavigationFacts CurrentFacts() {
    NavigationFacts facts;
    facts.ftpClientAvailable = FtpClientAvailable.load() != 0;
    facts.checkForUpdates = InstallChoices.CheckForUpdates.load();
    facts.checkEndedWithoutNewer = CheckEndedWithoutNewer.load();
    facts.expressInstall = InstallChoices.ExpressInstall.load();
    facts.driverLoaded = IsDriverLoaded() != 0;
    return facts;
}

// CurrentPage must be set before the dismiss, since the page loop creates the page it names.
void ShowPage(HWND page, WizardPage next) {
    CurrentPage = next;
    WinDismissDlg(page, kShowCurrentPage);
}

// Both buttons stay disabled while the viewer runs, and the UM_VIEWER_CLOSED handler enables them
// again. Here they come back only if the viewer could not start.
void ShowReleaseNotes(HWND page) {
    ExtractSupportFile(kReadmeFile);
    WinEnableControl(page, ID_RELEASE_NOTES, FALSE);
    WinEnableControl(page, ID_NEXT, FALSE);
    if (!StartTextViewer(kReadmeFile)) {
        WinEnableControl(page, ID_RELEASE_NOTES, TRUE);
        WinEnableControl(page, ID_NEXT, TRUE);
    }
}

void NextPressed(HWND page, WizardPage which) {
    switch (which) {
    case Welcome:
        ShowPage(page, Licence);
        return;
    case Licence:
        // The choice is stored even when unticked; after the notice the person stays on the
        // licence page.
        InstallChoices.LicenceAccepted = Ticked(page, ID_LICENCE_AGREE);
        if (!InstallChoices.LicenceAccepted.load()) {
            NoticeBox("Please click the I agree checkmark when you have read the license and "
                      "agree.");
            return;
        }
        ShowPage(page, AfterLicence(CurrentFacts()));
        return;
    case UpdateCheck:
        // This Next comes after the check has run. Clearing the flag makes a later Next on this
        // page read the checkbox again.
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
        return;
    case NewerVersion:
        InstallChoices.KeepCurrentVersion = Ticked(page, ID_CHOICE_2);
        ShowPage(page, InstallChoices.KeepCurrentVersion.load() ? InstallType : DownloadSite);
        return;
    case DownloadSite:
        // The index is zero-based, so location n is stored as n - 1. A later ticked radio
        // overwrites an earlier one, and with none ticked the stored index is unchanged.
        for (int i = 0; i < 4; ++i)
            if (Ticked(page, kSiteRadios[i])) InstallChoices.DownloadSiteIndex = i;
        ShowPage(page, InstallType);
        return;
    case InstallType:
        InstallChoices.ExpressInstall = Ticked(page, ID_CHOICE_1);
        if (InstallChoices.ExpressInstall.load()) {
            // With boot drive D, for instance, the destination becomes D:\ORV.
            std::string express = "C:\\ORV";
            express[0] = BootDriveLetter;
            SetDestination(express);
            ShowPage(page, Ready);
        } else {
            ShowPage(page, Destination);
        }
        return;
    case Destination: {
        char text[DestinationDirMax + 2] = {};
        WinQueryDlgItemText(page, ID_DESTINATION_ENTRY, sizeof text, text);
        // Any problem text keeps the person on the Destination page.
        if (auto problem = DestinationProblem(text)) {
            NoticeBox("%s", problem->c_str());
            return;
        }
        SetDestination(StoredDestination(text));
        // With the driver already loaded, DriverOptions is skipped and activation is chosen. This
        // matches BackFromReady, which then leads back to Destination.
        if (IsDriverLoaded()) {
            InstallChoices.ActivateDriver = true;
            ShowPage(page, Ready);
        } else {
            ShowPage(page, DriverOptions);
        }
        return;
    }
    case DriverOptions:
        InstallChoices.ActivateDriver = Ticked(page, ID_CHOICE_1);
        ShowPage(page, Ready);
        return;
    case Ready:
        ShowPage(page, Progress);
        return;
    case Progress:
        ShowPage(page, Completion);
        return;
    case Completion:
        // Finish may request a restart from the Completion page's choice before the dialog is
        // dismissed to leave the wizard.
        Finish(page);
        WinDismissDlg(page, kLeaveWizard);
        return;
    }
}
