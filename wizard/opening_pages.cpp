// Welcome, which checks the display adapter when shown, and the licence the person must accept.
#include "detect/display_detection.h"
#include "install_choices.h"
#include "install_thread.h"
#include "message_boxes.h"
#include "os2_cp.h"
#include "page_common.h"
#include "page_handlers.h"
#include "text_import.h"

namespace {

// Both files are extracted from the installer when a page needs them and deleted again once used.
constexpr const char* kDriverTable = "driver.tab";
constexpr const char* kLicenceFile = "license.txt";
// Index of the package marked selected each time Welcome opens.
constexpr int kMainPackage = 1;
constexpr int kDetectRequest = 2;

constexpr const char* kNoPciDisplayText =
    "No PCI display device has been detected in your system. Non-PCI display devices cannot be "
    "automatically detected during the installation process.  Kelvane Oravel supports most "
    "non-PCI devices, but you will need to complete the Kelvane Oravel installation to determine "
    "if your graphics chip is fully supported. If your chip is not supported directly, Kelvane "
    "Oravel will not be hardware accelerated, but it should still be able to display high "
    "resolution modes using your graphics chip's built-in VESA BIOS.";
constexpr const char* kUnsupportedText =
    "Unsupported PCI display device detected. Kelvane Oravel does not currently support your "
    "graphics chip in hardware accelerated mode. If you choose to continue installation, Kelvane "
    "Oravel will not be hardware accelerated, but it should still be able to display high "
    "resolution modes using your graphics chip's built-in VESA BIOS.";

// Extracts the driver table and lets display detection judge the adapter against it. A notice
// appears for no PCI display, or for an adapter that is unlisted or listed as unsupported; other
// results pass silently. The table is deleted whatever the result.
void CheckDisplayAdapter() {
    ExtractSupportFile(kDriverTable);
    switch (DetectDisplayAdapter(kDetectRequest, "install", kDriverTable)) {
    case DetectNoPciDisplay:
        NoticeBox("%s", kNoPciDisplayText);
        break;
    case DetectNotListed:
    case DetectListedUnsupported:
        NoticeBox("%s", kUnsupportedText);
        break;
    default:
        break;
    }
    DosDelete(kDriverTable);
}

} // namespace

HWND OpenWelcome(HWND page) {
    SetExpandedText(page, ID_PAGE_TITLE, "Welcome to Kelvane Oravel %VERSION%");
    InstallChoices.PackageSelected[kMainPackage] = 1;
    WinEnableControl(page, ID_NEXT, TRUE);
    WinEnableControl(page, ID_EXIT_INSTALLATION, TRUE);
    // The check runs each time the page opens, so going back to Welcome repeats it.
    CheckDisplayAdapter();
    return WinWindowFromID(page, ID_NEXT);
}

void NextOnWelcome(HWND page) {
    ShowPage(page, Licence);
}

HWND OpenLicence(HWND page) {
    // A tick given earlier is restored, so moving back and forth keeps the acceptance.
    if (InstallChoices.LicenceAccepted.load()) WinCheckButton(page, ID_LICENCE_AGREE, 1);
    ExtractSupportFile(kLicenceFile);
    // The licence file is deleted only when it was imported; otherwise it stays on disk.
    if (ImportFileIntoMle(WinWindowFromID(page, ID_LICENCE_TEXT), kLicenceFile))
        DosDelete(kLicenceFile);
    EnableBackAndNext(page);
    return WinWindowFromID(page, ID_LICENCE_AGREE);
}

void NextOnLicence(HWND page) {
    InstallChoices.LicenceAccepted = Ticked(page, ID_LICENCE_AGREE);
    if (!InstallChoices.LicenceAccepted.load()) {
        NoticeBox("Please click the I agree checkmark when you have read the license and agree.");
        return;
    }
    // AfterLicence picks the next page from facts read at this moment, such as whether an FTP
    // client is available and whether updates are to be checked.
    ShowPage(page, AfterLicence(CurrentFacts()));
}
