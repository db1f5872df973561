// The Back table and the page after the licence.
#include "installer_ids.h"
#include "os2_pm.h"
#include "page_navigation.h"
#include "page_table.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Set during static initialisation, before any test creates a window.
const bool noDisplay = (setenv("OS2_DISPLAY", "none", 1), true);

// A lookup through BehaviourOf must give each page its own dialog template and both an open and a
// next handler.
TEST(PageTable, EveryPageHasItsTemplateAnOpeningAndANext) {
    const struct {
        WizardPage page;
        ULONG templateId;
    } pages[] = {{Welcome, DLG_WELCOME},
                 {Licence, DLG_LICENCE},
                 {UpdateCheck, DLG_UPDATE_CHECK},
                 {NewerVersion, DLG_NEWER_VERSION},
                 {DownloadSite, DLG_DOWNLOAD_SITE},
                 {InstallType, DLG_INSTALL_TYPE},
                 {Destination, DLG_DESTINATION},
                 {DriverOptions, DLG_DRIVER_OPTIONS},
                 {Ready, DLG_READY},
                 {Progress, DLG_PROGRESS},
                 {Completion, DLG_COMPLETION}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.templateId);
        const PageBehaviour& behaviour = BehaviourOf(p.page);
        EXPECT_EQ(behaviour.templateId, p.templateId);
        EXPECT_NE(behaviour.open, nullptr);
        EXPECT_NE(behaviour.next, nullptr);
    }
}

// With default facts, BackTarget's result tests false for these three pages: they have no page to
// go back to.
TEST(Navigation, BackIsDisabledOnWelcomeProgressAndCompletion) {
    NavigationFacts facts;
    EXPECT_FALSE(BackTarget(Welcome, facts));
    EXPECT_FALSE(BackTarget(Progress, facts));
    EXPECT_FALSE(BackTarget(Completion, facts));
}

// Pages whose Back target is fixed; the facts are left at their defaults.
TEST(Navigation, BackFollowsTheTable) {
    NavigationFacts facts;
    EXPECT_EQ(BackTarget(Licence, facts), Welcome);
    EXPECT_EQ(BackTarget(UpdateCheck, facts), Licence);
    EXPECT_EQ(BackTarget(NewerVersion, facts), UpdateCheck);
    EXPECT_EQ(BackTarget(DownloadSite, facts), NewerVersion);
    EXPECT_EQ(BackTarget(Destination, facts), InstallType);
    EXPECT_EQ(BackTarget(DriverOptions, facts), Destination);
}

TEST(Navigation, BackFromInstallTypeDependsOnTheUpdateCheck) {
    // The first case sets check to true and still expects Licence, so a missing FTP client decides
    // before the update-check facts; without the FTP client the licence leads straight to
    // InstallType, and Back returns there.
    struct Case {
        const char* what;
        bool ftp, check, endedWithoutNewer;
        WizardPage back;
    } cases[] = {
        {"no FTP client", false, true, false, Licence},
        {"check declined", true, false, false, UpdateCheck},
        {"same version or failed check", true, true, true, UpdateCheck},
        {"newer version found", true, true, false, DownloadSite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavigationFacts facts;
        facts.ftpClientAvailable = c.ftp;
        facts.checkForUpdates = c.check;
        facts.checkEndedWithoutNewer = c.endedWithoutNewer;
        EXPECT_EQ(BackTarget(InstallType, facts), c.back);
    }
}

TEST(Navigation, BackFromReadyReturnsTheWayItCame) {
    // Express goes back to InstallType; a custom installation goes back to Destination when the
    // driver is loaded, skipping DriverOptions, and to DriverOptions otherwise.
    NavigationFacts facts;
    facts.expressInstall = true;
    EXPECT_EQ(BackTarget(Ready, facts), InstallType);
    facts.expressInstall = false;
    facts.driverLoaded = true;
    EXPECT_EQ(BackTarget(Ready, facts), Destination);
    facts.driverLoaded = false;
    EXPECT_EQ(BackTarget(Ready, facts), DriverOptions);
}

TEST(Navigation, TheLicenceLeadsToTheUpdateCheckOnlyWithTheFtpClient) {
    NavigationFacts facts;
    facts.ftpClientAvailable = true;
    EXPECT_EQ(AfterLicence(facts), UpdateCheck);
    facts.ftpClientAvailable = false;
    EXPECT_EQ(AfterLicence(facts), InstallType);
}

TEST(Navigation, DownloadRadiosTopToBottomAreLocationsOneToFour) {
    // The ids are not in numeric order: location 3 is 365 and location 4 is 364, so the array's
    // index, not the id, gives the location.
    EXPECT_EQ(SiteRadios[0], 362u);
    EXPECT_EQ(SiteRadios[1], 363u);
    EXPECT_EQ(SiteRadios[2], 365u);
    EXPECT_EQ(SiteRadios[3], 364u);
    // On the page, location 1 is the top radio button and each next one stands below it.
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND page = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, DLG_DOWNLOAD_SITE,
                           nullptr);
    ASSERT_NE(page, NULLHANDLE);
    LONG above = 0;
    // Each radio must exist, be an auto radio button and stand lower than the one before it.
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        HWND radio = WinWindowFromID(page, SiteRadios[i]);
        ASSERT_NE(radio, NULLHANDLE);
        // BS_PRIMARYSTYLES keeps only the button-kind bits of the style, so other style flags do
        // not affect the match.
        EXPECT_EQ(WinQueryWindowULong(radio, QWL_STYLE) & BS_PRIMARYSTYLES,
                  static_cast<ULONG>(BS_AUTORADIOBUTTON));
        SWP swp{};
        WinQueryWindowPos(radio, &swp);
        if (i > 0) {
            EXPECT_LT(swp.y, above); // PM's y grows upwards
        }
        // Kept for the next radio's comparison; the first radio has nothing above it to check.
        above = swp.y;
    }
    WinDestroyWindow(page);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
