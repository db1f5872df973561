// The pages before the installation, each opened as the wizard opens it and left with Next:
// what they show, what they store and where they lead. Driven through messages, no display.
#include "boot_drive.h"
#include "current_directory.h"
#include "engine_doubles.h"
#include "ftp_probe.h"
#include "install_choices.h"
#include "installer_ids.h"
#include "installer_variables.h"
#include "os2_pm.h"
#include "os2_process.h"
#include "page_handlers.h"
#include "page_procedure.h"
#include "startup_state.h"
#include "test_machine.h"
#include "update/update_check.h"
#include "wizard_page.h"
#include "wizard_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const bool noDisplay = (setenv("OS2_DISPLAY", "none", 1), true);

// Unlike DestinationPage, SetUp opens no page; each case opens the pages it needs through Open,
// and TearDown closes the last one.
class Pages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(noDisplay);
        ResetInstallerState();
        setenv("OS2_MACHINE", machine.Folder().c_str(), 1);
        installerHeader.PictureWidth = 100;
        installerHeader.PictureHeight = 275;
        Variables().Set("%BOOTDRIVE%", "C");
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
    }
    void TearDown() override {
        Close();
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    // Closes any open page first, so only one page exists at a time, then sets CurrentPage before
    // loading TemplateOf(which), because the shared WizardPageProc serves every template.
    void Open(WizardPage which) {
        Close();
        CurrentPage = which;
        page = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WizardPageProc, NULLHANDLE, TemplateOf(which),
                          nullptr);
        ASSERT_NE(page, NULLHANDLE);
    }
    void Close() {
        if (page) WinDestroyWindow(page);
        page = 0;
        // Cleared together with the page, so a page opened next does not find the old handle.
        WizardWindow = NULLHANDLE;
    }
    // Sent rather than posted, so the page's command handling has finished when Press returns; it
    // goes to the page itself, whether or not the button is enabled.
    void Press(ULONG id) {
        WinSendMsg(page, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    }
    // BM_CLICK makes the control change its own state, as a mouse click would, so a radio button
    // or check box reports its choice through the control.
    void Click(ULONG id) { WinSendDlgItemMsg(page, id, BM_CLICK, MPVOID, MPVOID); }
    // Drains everything posted to this thread's queue; a page that reacts by posting to itself
    // changes state only once its messages are dispatched.
    void DispatchPosted() {
        QMSG m;
        while (WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &m);
    }
    std::string Text(ULONG id) {
        char buf[1024];
        WinQueryDlgItemText(page, id, sizeof buf, buf);
        return buf;
    }
    bool Ticked(ULONG id) { return WinQueryButtonCheckstate(page, id) != 0; }
    // A page that leaves hides itself; the window still exists until Close destroys it.
    bool Ended() { return !WinIsWindowVisible(page); }

    TestMachine machine;
    HAB hab = 0;
    HMQ hmq = 0;
    HWND page = 0;
};

TEST_F(Pages, WelcomeNamesTheVersionSelectsTheMainPackageAndChecksTheDisplay) {
    Variables().Set("%VERSION%", "7.1.0");
    Engine().supportFiles = {{"driver.tab", "table"}};
    // Cleared first, so the assertion below shows that opening Welcome selects package 1.
    InstallChoices.PackageSelected[1] = 0;
    Open(Welcome);
    EXPECT_EQ(Text(ID_PAGE_TITLE), "Welcome to Kelvane Oravel 7.1.0");
    EXPECT_EQ(InstallChoices.PackageSelected[1].load(), 1);
    // The table is extracted before detection is asked with request 2, "install" and its name, and
    // the next check shows the file no longer exists on drive C afterwards.
    EXPECT_EQ(EngineCalls(),
              (std::vector<std::string>{"ExtractSupportFile driver.tab",
                                        "DetectDisplayAdapter 2 install driver.tab"}));
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('C') / "driver.tab"));
    EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(page, ID_BACK)));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(page, ID_NEXT));
    Press(ID_NEXT);
    EXPECT_EQ(CurrentPage.load(), Licence);
}

TEST_F(Pages, LicenceShowsTheAgreementDeletesItAndRemembersTheTick) {
    // 2500 characters plus "\r\nEnd of agreement.\r\n" make 2521, and the text control must hold
    // all of them.
    std::string agreement = std::string(2500, 'L') + "\r\nEnd of agreement.\r\n";
    Engine().supportFiles = {{"license.txt", agreement}};
    InstallChoices.LicenceAccepted = false;
    // With no FTP client, Next from Licence skips the update check.
    FtpClientAvailable = 0;
    Open(Licence);
    EXPECT_EQ(WinQueryWindowTextLength(WinWindowFromID(page, ID_LICENCE_TEXT)),
              static_cast<LONG>(agreement.size()));
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('C') / "license.txt"));
    EXPECT_FALSE(Ticked(ID_LICENCE_AGREE));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(page, ID_LICENCE_AGREE));
    Click(ID_LICENCE_AGREE);
    Press(ID_NEXT);
    EXPECT_TRUE(InstallChoices.LicenceAccepted.load());
    EXPECT_EQ(CurrentPage.load(), InstallType); // no FTP client: no update check
    // Reopened, the tick comes from the stored LicenceAccepted, not from the control's last state.
    Open(Licence);
    EXPECT_TRUE(Ticked(ID_LICENCE_AGREE));
    Press(ID_BACK);
    EXPECT_EQ(CurrentPage.load(), Welcome);
}

TEST_F(Pages, UpdateCheckWaitsForTheCheckAndFollowsItsOutcome) {
    FtpClientAvailable = 1;
    InstallChoices.CheckForUpdates = true;
    Open(UpdateCheck);
    EXPECT_TRUE(Ticked(ID_CHOICE_1));
    Press(ID_NEXT);
    // Next hides the page but CurrentPage stays UpdateCheck while the check's thread runs.
    EXPECT_TRUE(Ended());
    EXPECT_EQ(CurrentPage.load(), UpdateCheck);
    // Bounded to about 5000 one-millisecond sleeps, so a thread that never starts fails the case
    // instead of hanging it.
    for (int i = 0; i < 5000 && !EngineCalled("UpdateCheckThread"); ++i)
        DosSleep(1);
    EXPECT_EQ(EngineCalls(), (std::vector<std::string>{"UpdateCheckThread"}));
    ASSERT_TRUE(UpdateCheckRunning.load());

    Open(UpdateCheck); // the waiting state
    // In the waiting state, the choice controls and texts are moved under HWND_OBJECT, which hides
    // them.
    for (ULONG hidden : {ID_CHOICE_GROUP, ID_CHOICE_1, ID_CHOICE_2, ID_PAGE_TEXT, ID_TEXT_2})
        EXPECT_EQ(WinQueryWindow(WinWindowFromID(page, hidden), QW_PARENT), HWND_OBJECT) << hidden;
    EXPECT_EQ(Text(ID_PAGE_TITLE), "Getting Information from Kelvane");
    EXPECT_EQ(Text(ID_TEXT_3), "Please wait while Kelvane Software is contacted...");
    EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(page, ID_BACK)));
    EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(page, ID_NEXT)));
    EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(page, ID_EXIT_INSTALLATION)));

    // The check's thread stores its outcome, then sends Next.
    UpdateCheckRunning = false;
    NewerVersionFound = true;
    CheckEndedWithoutNewer = false;
    Press(ID_NEXT);
    EXPECT_EQ(CurrentPage.load(), NewerVersion);
}

// The check finishes before the waiting page opens; opening it with the finished flags set still
// leads on, but only after DispatchPosted, because the reaction arrives as a posted message.
TEST_F(Pages, ACheckThatEndedBetweenThePagesIsStillFollowed) {
    FtpClientAvailable = 1;
    InstallChoices.CheckForUpdates = true;
    Open(UpdateCheck);
    Press(ID_NEXT); // starts the check
    // It ends before the waiting page exists; its Next found no page.
    UpdateCheckRunning = false;
    NewerVersionFound = false;
    CheckEndedWithoutNewer = true;
    Open(UpdateCheck);
    DispatchPosted();
    EXPECT_EQ(CurrentPage.load(), InstallType);
    // Back from InstallType returns to UpdateCheck, not to Licence, because the check was asked
    // for.
    Open(InstallType);
    Press(ID_BACK);
    EXPECT_EQ(CurrentPage.load(), UpdateCheck);
}

TEST_F(Pages, NewerVersionAndDownloadSiteShowTheDescriptionsValues) {
    Variables().Set("%WEB_VER%", "7.2");
    Variables().Set("%WEB_DATE%", "30.11.2026");
    const char* sites[] = {"Europe", "America", "Asia", "Oceania"};
    for (int i = 0; i < 4; ++i)
        Variables().Set("%WEB_LOCATION" + std::to_string(i + 1) + "%", sites[i]);
    InstallChoices.KeepCurrentVersion = false;
    Open(NewerVersion);
    EXPECT_NE(Text(ID_PAGE_TEXT).find("Kelvane Oravel 7.2 was released on 30.11.2026."),
              std::string::npos);
    EXPECT_EQ(Text(ID_TEXT_2), "If you would like to get version 7.2, click \"Select download "
                               "site and install new version\" then \"Next >>\"");
    EXPECT_TRUE(Ticked(ID_CHOICE_1));
    Press(ID_NEXT);
    EXPECT_EQ(CurrentPage.load(), DownloadSite);

    InstallChoices.DownloadSiteIndex = 0;
    Open(DownloadSite);
    EXPECT_EQ(Text(ID_CHOICE_1), "Europe");
    EXPECT_EQ(Text(ID_CHOICE_2), "America");
    EXPECT_EQ(Text(ID_CHOICE_3), "Asia");    // third from the top, id 365
    EXPECT_EQ(Text(ID_CHOICE_4), "Oceania"); // fourth, id 364
    EXPECT_NE(Text(ID_TEXT_2).find("Kelvane Oravel 7.2 is complete"), std::string::npos);
    Click(ID_CHOICE_3);
    Press(ID_NEXT);
    // The third choice is stored as index 2; DownloadSiteIndex counts from zero.
    EXPECT_EQ(InstallChoices.DownloadSiteIndex.load(), 2);
    EXPECT_EQ(CurrentPage.load(), InstallType);
    Open(DownloadSite);
    EXPECT_TRUE(Ticked(ID_CHOICE_3));
    Click(ID_CHOICE_4);
    Press(ID_NEXT);
    EXPECT_EQ(InstallChoices.DownloadSiteIndex.load(), 3);

    Open(NewerVersion);
    // Keeping the current version skips DownloadSite and goes straight to InstallType.
    Click(ID_CHOICE_2); // continue with the current version
    Press(ID_NEXT);
    EXPECT_TRUE(InstallChoices.KeepCurrentVersion.load());
    EXPECT_EQ(CurrentPage.load(), InstallType);
}

TEST_F(Pages, ExpressGoesToReadyWithTheBootDrivesDirectory) {
    BootDriveLetter = 'D';
    InstallChoices.ExpressInstall = true;
    Open(InstallType);
    EXPECT_TRUE(Ticked(ID_CHOICE_1));
    Press(ID_NEXT);
    // Express builds the directory from the boot letter: D plus ":\ORV" gives "D:\ORV".
    EXPECT_STREQ(InstallChoices.DestinationDir, "D:\\ORV");
    EXPECT_EQ(Variables().Value("%USERPATH%"), "D:\\ORV");
    EXPECT_EQ(CurrentPage.load(), Ready);
    Open(Ready);
    EXPECT_EQ(Text(ID_NEXT), "Start Install");
    Press(ID_BACK);
    EXPECT_EQ(CurrentPage.load(), InstallType);
    Open(Ready);
    Press(ID_NEXT);
    EXPECT_EQ(CurrentPage.load(), Progress);
}

TEST_F(Pages, DriverOptionsStoresTheChoice) {
    InstallChoices.ActivateDriver = true;
    Open(DriverOptions);
    EXPECT_TRUE(Ticked(ID_CHOICE_1));
    Click(ID_CHOICE_2);
    Press(ID_NEXT);
    EXPECT_FALSE(InstallChoices.ActivateDriver.load());
    EXPECT_EQ(CurrentPage.load(), Ready);
    Open(DriverOptions);
    EXPECT_TRUE(Ticked(ID_CHOICE_2));
    // Put back to true, its reset value.
    InstallChoices.ActivateDriver = true;
}

TEST_F(Pages, ExitOutsideTheInstallationEndsTheWizardWithoutAQuestion) {
    // After the reset InstallState is Idle, so Exit on each of these pages hides it at once, with
    // no question box.
    for (WizardPage which : {Welcome, InstallType, Ready}) {
        Open(which);
        Press(ID_EXIT_INSTALLATION);
        EXPECT_TRUE(Ended()) << which;
    }
}

// DID_CANCEL and DID_OK, which Escape and Enter produce in a dialog, are neither Exit nor Next
// here, so the page stays visible.
TEST_F(Pages, OtherCommandsAreIgnored) {
    Open(InstallType);
    Press(DID_CANCEL); // Escape
    Press(DID_OK);
    EXPECT_FALSE(Ended());
}

} // namespace
