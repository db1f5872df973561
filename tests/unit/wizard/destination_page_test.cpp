// The Destination page on a machine of its own: the drive list, the directory list and its
// row entries, the entry field, and what Next stores. Driven through messages, no display.
#include "boot_drive.h"
#include "browse_path.h"
#include "engine_doubles.h"
#include "install_choices.h"
#include "installer_ids.h"
#include "installer_variables.h"
#include "os2_pm.h"
#include "page_procedure.h"
#include "startup_state.h"
#include "test_machine.h"
#include "wizard_page.h"
#include "wizard_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The comma expression sets OS2_DISPLAY to "none" during static initialisation, before any case
// runs, and yields true so that SetUp can assert the variable was set.
const bool noDisplay = (setenv("OS2_DISPLAY", "none", 1), true);

class DestinationPage : public ::testing::Test {
protected:
    // Each case starts from ResetInstallerState, so BrowsePath is "C:\" and the boot drive is C
    // before the page is loaded.
    void SetUp() override {
        ASSERT_TRUE(noDisplay);
        ResetInstallerState();
        // Drive C gets the folders OS2 (holding APPS and DLL) and MPTN, and drive D gets a single
        // OS2 folder; the cases expect no row named x, so for example D:\OS2 lists only "..".
        machine.Put('C', "OS2/APPS/x");
        machine.Put('C', "OS2/DLL/x");
        machine.Put('C', "MPTN/x");
        machine.Put('D', "OS2/x");
        // Pointed at the machine's folder before WinLoadDlg, because the drive list is already
        // filled once the page exists.
        setenv("OS2_MACHINE", machine.Folder().c_str(), 1);
        installerHeader.PictureWidth = 100;
        installerHeader.PictureHeight = 275;
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        // The same WizardPageProc serves every page template, so CurrentPage is set to Destination
        // before loading, as Pages::Open does too.
        CurrentPage = Destination;
        page = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WizardPageProc, NULLHANDLE, DLG_DESTINATION,
                          nullptr);
        ASSERT_NE(page, NULLHANDLE);
    }
    void TearDown() override {
        WinDestroyWindow(page);
        // Cleared after the window is destroyed so that no later case sees a stale page handle.
        WizardWindow = NULLHANDLE;
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }

    // Reads at most 511 characters of a dialog item's text, plus the terminator.
    std::string Text(ULONG id) {
        char buf[512];
        WinQueryDlgItemText(page, id, sizeof buf, buf);
        return buf;
    }
    // Asks the list box for its count, then for each row's text in order, up to 127 characters
    // each.
    std::vector<std::string> DriveRows() {
        std::vector<std::string> rows;
        HWND list = WinWindowFromID(page, ID_DRIVE_LIST);
        LONG n = WinQueryLboxCount(list);
        for (LONG i = 0; i < n; ++i) {
            char buf[128];
            WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), buf);
            rows.push_back(buf);
        }
        return rows;
    }
    // Walks the container from CMA_FIRST, then CMA_NEXT from the previous record, until it returns
    // null, keeping the container's own order.
    std::vector<PRECORDCORE> Records() {
        std::vector<PRECORDCORE> out;
        HWND list = WinWindowFromID(page, ID_DIRECTORY_LIST);
        auto* r = static_cast<PRECORDCORE>(
            PVOIDFROMMR(WinSendMsg(list, CM_QUERYRECORD, MPVOID, MPFROM2SHORT(CMA_FIRST, 0))));
        while (r) {
            out.push_back(r);
            r = static_cast<PRECORDCORE>(PVOIDFROMMR(
                WinSendMsg(list, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, 0))));
        }
        return out;
    }
    // Sorted, so that comparisons do not depend on the order in which the page inserted its rows.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (PRECORDCORE r : Records())
            names.push_back(r->pszName);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Acts like a user pressing Enter on a row: it finds the first record with that name and sends
    // the page CN_ENTER with the container handle, no key flag and the record; if no row matches,
    // it records a non-fatal failure and the case continues.
    void Enter(const std::string& name) {
        for (PRECORDCORE r : Records())
            if (name == r->pszName) {
                NOTIFYRECORDENTER entered{WinWindowFromID(page, ID_DIRECTORY_LIST), 0, r};
                WinSendMsg(page, WM_CONTROL, MPFROM2SHORT(ID_DIRECTORY_LIST, CN_ENTER),
                           MPFROMP(&entered));
                return;
            }
        ADD_FAILURE() << "no row " << name;
    }

    // The free_mb = 500 setting is what the first drive row reports as "500 megabytes free".
    TestMachine machine{"", "free_mb = 500\n"};
    HAB hab = 0;
    HMQ hmq = 0;
    HWND page = 0;
};

TEST_F(DestinationPage, OpensOnTheBootDriveWithThePreviousDirectoryInTheField) {
    std::vector<std::string> rows = DriveRows();
    ASSERT_EQ(rows.size(), 2u); // C and D; A and B are never asked
    EXPECT_EQ(rows[0], "Drive C: 500 megabytes free.");
    EXPECT_EQ(rows[1].substr(0, 9), "Drive D: ");
    EXPECT_EQ(WinQueryLboxSelectedItem(WinWindowFromID(page, ID_DRIVE_LIST)), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"MPTN", "OS2"})); // a root has no ".."
    EXPECT_EQ(Text(ID_DESTINATION_ENTRY), "C:\\ORV");
    EXPECT_EQ(WizardWindow.load(), page);
    // The icon and the name come from the row's own copy of the name.
    PRECORDCORE first = Records().front();
    EXPECT_NE(first->hptrIcon, NULLHANDLE);
    EXPECT_STREQ(first->pszIcon, first->pszName);
}

// Each Enter changes BrowsePath and the field together: OS2 gives C:\OS2 and adds ".."; APPS gives
// C:\OS2\APPS; two ".." lead back to "C:\", where the root keeps its backslash.
TEST_F(DestinationPage, EnteringRowsBrowsesDownAndUpAndFillsTheField) {
    Enter("OS2");
    EXPECT_EQ(BrowsePath, "C:\\OS2");
    EXPECT_EQ(Names(), (std::vector<std::string>{"..", "APPS", "DLL"}));
    Enter("APPS");
    EXPECT_EQ(Text(ID_DESTINATION_ENTRY), "C:\\OS2\\APPS");
    Enter("..");
    EXPECT_EQ(Text(ID_DESTINATION_ENTRY), "C:\\OS2");
    Enter("..");
    EXPECT_EQ(Text(ID_DESTINATION_ENTRY), "C:\\");
    EXPECT_EQ(Names(), (std::vector<std::string>{"MPTN", "OS2"}));
}

// Selecting row 1 (drive D) swaps only the letter of the browsed path, C:\OS2 to D:\OS2, and that
// folder has no subfolders, so only ".." is listed.
TEST_F(DestinationPage, AnotherDriveKeepsThePathBrowsed) {
    Enter("OS2");
    WinSendDlgItemMsg(page, ID_DRIVE_LIST, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    EXPECT_EQ(BrowsePath, "D:\\OS2");
    EXPECT_EQ(Text(ID_DESTINATION_ENTRY), "D:\\OS2");
    EXPECT_EQ(Names(), (std::vector<std::string>{".."}));
}

// The typed "D:\APPS\" is stored as "D:\APPS" both in DestinationDir and in %USERPATH%, and Next
// leads to DriverOptions.
TEST_F(DestinationPage, NextStoresTheTypedPathWithoutItsTrailingBackslash) {
    Enter("OS2");
    WinSetDlgItemText(page, ID_DESTINATION_ENTRY, "D:\\APPS\\");
    WinSendMsg(page, WM_COMMAND, MPFROMSHORT(ID_NEXT), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    EXPECT_STREQ(InstallChoices.DestinationDir, "D:\\APPS");
    EXPECT_EQ(Variables().Value("%USERPATH%"), "D:\\APPS");
    EXPECT_EQ(CurrentPage.load(), DriverOptions); // the driver module is not loaded
}

} // namespace
