// Opening each page: its texts and choices from the process-wide state, its buttons, and the
// work some pages do when shown (the display check, the licence, the installation).
#include "destination_page.h"
#include "detect/display_detection.h"
#include "install_choices.h"
#include "install_thread.h"
#include "installer_variables.h"
#include "message_boxes.h"
#include "os2_cp.h"
#include "page_handlers.h"
#include "progress_page.h"
#include "text_import.h"
#include "update/update_check.h"

#include <string>

namespace {

constexpr const char* kDriverTable = "driver.tab";
constexpr const char* kLicenceFile = "license.txt";
// kMainPackage is the selection index Welcome marks; kDetectRequest is passed to
// DetectDisplayAdapter as it stands.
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

void EnableBackAndNext(HWND page) {
    WinEnableControl(page, ID_BACK, TRUE);
    WinEnableControl(page, ID_NEXT, TRUE);
}

void SetExpandedText(HWND page, ULONG id, const char* text) {
    std::string expanded = ExpandVariables(text);
    WinSetDlgItemText(page, id, expanded.c_str());
}

// Ticks the first of a two-button group when first is true, else the second.
void TickChoice(HWND page, bool first, ULONG secondId = ID_CHOICE_2) {
    WinCheckButton(page, first ? ID_CHOICE_1 : secondId, 1);
}

// The notice shown depends on the detection result; the driver table is extracted before detection
// and deleted afterwards, whatever the result.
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

// Marks the main package selected and enables Next and Exit Installation before checking the
// display adapter, which may show a notice before the page gets the focus.
HWND InitialiseWelcome(HWND page) {
    SetExpandedText(page, ID_PAGE_TITLE, "Welcome to Kelvane Oravel %VERSION%");
    InstallChoices.PackageSelected[kMainPackage] = 1;
    WinEnableControl(page, ID_NEXT, TRUE);
    WinEnableControl(page, ID_EXIT_INSTALLATION, TRUE);
    CheckDisplayAdapter();
    return WinWindowFromID(page, ID_NEXT);
}

HWND InitialiseLicence(HWND page) {
    if (InstallChoices.LicenceAccepted.load()) WinCheckButton(page, ID_LICENCE_AGREE, 1);
    ExtractSupportFile(kLicenceFile);
    // The licence file stays on disk when it could not be imported.
    if (ImportFileIntoMle(WinWindowFromID(page, ID_LICENCE_TEXT), kLicenceFile))
        DosDelete(kLicenceFile);
    EnableBackAndNext(page);
    return WinWindowFromID(page, ID_LICENCE_AGREE);
}

// While a check is under way, the page shows only its waiting text: the choices and their texts
// are hidden, and both buttons are disabled until the check's end arrives as an ID_NEXT command.
// Otherwise the remembered choice is ticked, and Back and Next work as usual.
HWND InitialiseUpdateCheck(HWND page) {
    if (AwaitingUpdateCheck.load()) {
        // Reparenting to HWND_OBJECT takes these controls off the page without destroying them.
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
    // The first choice is ticked when updates are to be checked.
    TickChoice(page, InstallChoices.CheckForUpdates.load());
    EnableBackAndNext(page);
    return WinWindowFromID(page, ID_NEXT);
}

HWND InitialiseNewerVersion(HWND page) {
    // The first choice, getting the new version, is ticked unless the current version is to be
    // kept.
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

HWND InitialiseDownloadSite(HWND page) {
    static const char* const locations[4] = {"%WEB_LOCATION1%", "%WEB_LOCATION2%",
                                             "%WEB_LOCATION3%", "%WEB_LOCATION4%"};
    // Each of the four site buttons shows its own %WEB_LOCATION% variable expanded.
    for (int i = 0; i < 4; ++i)
        SetExpandedText(page, kSiteRadios[i], locations[i]);
    int index = InstallChoices.DownloadSiteIndex.load();
    // An index outside 0 to 3 leaves every site button unticked.
    if (index >= 0 && index < 4) WinCheckButton(page, kSiteRadios[index], 1);
    char text[512];
    // ID_TEXT_2 still holds its template text, which may contain variables; it is read back and
    // set again expanded, cut to 511 characters by the buffer.
    WinQueryDlgItemText(page, ID_TEXT_2, sizeof text, text);
    SetExpandedText(page, ID_TEXT_2, text);
    EnableBackAndNext(page);
    return WinWindowFromID(page, ID_NEXT);
}

} // namespace

// Opens a page according to its kind. Pages with steps of their own return their focus directly,
// while InstallType, DriverOptions and Ready fall through to the end: Back and Next enabled, focus
// on Next.
HWND InitialisePage(HWND page, WizardPage which) {
    switch (which) {
    case Welcome:
        return InitialiseWelcome(page);
    case Licence:
        return InitialiseLicence(page);
    case UpdateCheck:
        return InitialiseUpdateCheck(page);
    case NewerVersion:
        return InitialiseNewerVersion(page);
    case DownloadSite:
        return InitialiseDownloadSite(page);
    case InstallType:
        TickChoice(page, InstallChoices.ExpressInstall.load());
        break;
    case Destination:
        InitialiseDestinationPage(page);
        EnableBackAndNext(page);
        return WinWindowFromID(page, ID_DESTINATION_ENTRY);
    case DriverOptions:
        TickChoice(page, InstallChoices.ActivateDriver.load());
        break;
    case Ready:
        break;
    case Progress:
        InitialiseProgressPage(page);
        // On the Progress page the focus goes to Exit Installation.
        return WinWindowFromID(page, ID_EXIT_INSTALLATION);
    case Completion:
        InitialiseCompletionPage(page);
        return WinWindowFromID(page, ID_NEXT);
    }
    EnableBackAndNext(page);
    return WinWindowFromID(page, ID_NEXT);
}
