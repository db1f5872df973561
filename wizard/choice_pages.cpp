// The installation's choices: express or custom, the destination, the driver's activation, and
// the Ready page before the installation starts.
#include "boot_drive.h"
#include "browse_path.h"
#include "destination_page.h"
#include "driver_probe.h"
#include "install_choices.h"
#include "message_boxes.h"
#include "page_common.h"
#include "page_handlers.h"
#include "previous_install.h"

#include <string>

HWND OpenInstallType(HWND page) {
    TickChoice(page, InstallChoices.ExpressInstall.load());
    EnableBackAndNext(page);
    return WinWindowFromID(page, ID_NEXT);
}

void NextOnInstallType(HWND page) {
    InstallChoices.ExpressInstall = Ticked(page, ID_CHOICE_1);
    if (InstallChoices.ExpressInstall.load()) {
        std::string express = "C:\\ORV";
        express[0] = BootDriveLetter;
        // The express directory is checked as a typed one would be: a file of its name or a
        // boot drive without room for the packages is said here, before anything is written.
        if (auto problem = DestinationProblem(express)) {
            NoticeBox("%s", problem->c_str());
            return;
        }
        SetDestination(express);
        ShowPage(page, Ready);
    } else {
        ShowPage(page, Destination);
    }
}

// The entry field starts with the earlier installation's directory.
static_assert(kInstallDirSize == DestinationDirMax + 1, "an earlier directory fits a destination");

HWND OpenDestination(HWND page) {
    InitialiseDestinationPage(page);
    EnableBackAndNext(page);
    return WinWindowFromID(page, ID_DESTINATION_ENTRY);
}

void NextOnDestination(HWND page) {
    char text[DestinationEntryLimit + 1] = {};
    WinQueryDlgItemText(page, ID_DESTINATION_ENTRY, sizeof text, text);
    // A destination that cannot take the product is refused here, before anything is written.
    if (auto problem = DestinationProblem(text)) {
        NoticeBox("%s", problem->c_str());
        return;
    }
    SetDestination(StoredDestination(text));
    if (IsDriverLoaded()) {
        InstallChoices.ActivateDriver = true;
        ShowPage(page, Ready);
    } else {
        ShowPage(page, DriverOptions);
    }
}

HWND OpenDriverOptions(HWND page) {
    TickChoice(page, InstallChoices.ActivateDriver.load());
    EnableBackAndNext(page);
    return WinWindowFromID(page, ID_NEXT);
}

void NextOnDriverOptions(HWND page) {
    InstallChoices.ActivateDriver = Ticked(page, ID_CHOICE_1);
    ShowPage(page, Ready);
}

HWND OpenReady(HWND page) {
    EnableBackAndNext(page);
    return WinWindowFromID(page, ID_NEXT);
}

void NextOnReady(HWND page) {
    ShowPage(page, Progress);
}
