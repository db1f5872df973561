// The Progress and Completion pages on their own: the installation started, "Exit Installation"
// during it, the bar following the members, the end of a completed installation, the log
// section closed once, and Finish with and without the restart. Driven through messages.
#include "engine_doubles.h"
#include "hang_guard.h"
#include "install_log.h"
#include "install_state.h"
#include "install_thread.h"
#include "installer_ids.h"
#include "os2_pm.h"
#include "os2_process.h"
#include "page_procedure.h"
#include "progress_page.h"
#include "startup_state.h"
#include "test_machine.h"
#include "wizard_messages.h"
#include "wizard_page.h"
#include "wizard_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const bool noDisplay = (setenv("OS2_DISPLAY", "none", 1), true);

class ProgressPages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(noDisplay);
        ResetInstallerState();
        setenv("OS2_MACHINE", machine.Folder().c_str(), 1);
        installerHeader.PictureWidth = 100;
        installerHeader.PictureHeight = 275;
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
    }
    void TearDown() override {
        // The Progress page starts the installation thread; it must have run before the next
        // test clears the calls, or its call lands in that test's list.
        if (startedInstallation) {
            EXPECT_TRUE(kvtest::WaitUntil([] { return InstallThreadRuns() > 0; }))
                << "the installation thread never ran";
        }
        if (page) WinDestroyWindow(page);
        WizardWindow = NULLHANDLE;
        InstallState = InstallStateValue::Idle;
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    void Open(WizardPage which) {
        if (which == Progress) startedInstallation = true;
        CurrentPage = which;
        page = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WizardPageProc, NULLHANDLE, TemplateOf(which),
                          nullptr);
        ASSERT_NE(page, NULLHANDLE);
        // The page starts the installation thread: once it has run, its call cannot land in a
        // list the test clears after opening the page.
        if (which == Progress) {
            ASSERT_TRUE(kvtest::WaitUntil([] { return InstallThreadRuns() > 0; }))
                << "the installation thread never ran";
        }
    }
    void Command(ULONG id) {
        WinSendMsg(page, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
    }
    void DispatchPosted() {
        QMSG m;
        while (WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &m);
    }
    bool Called(const std::string& call) { return EngineCalled(call); }
    bool Enabled(ULONG id) { return WinIsWindowEnabled(WinWindowFromID(page, id)); }
    SHORT Arm() {
        return static_cast<SHORT>(SHORT1FROMMR(
            WinSendDlgItemMsg(page, ID_PROGRESS_BAR, SLM_QUERYSLIDERINFO,
                              MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPVOID)));
    }

    TestMachine machine;
    HAB hab = 0;
    HMQ hmq = 0;
    HWND page = 0;
    bool startedInstallation = false;
};

TEST_F(ProgressPages, ProgressStartsTheInstallationWithBackAndNextDisabled) {
    Open(Progress);
    for (int i = 0; i < 5000 && !Called("InstallThread"); ++i)
        DosSleep(1); // the installation runs on a thread of its own
    EXPECT_TRUE(Called("InstallThread"));
    EXPECT_FALSE(Enabled(ID_BACK));
    EXPECT_FALSE(Enabled(ID_NEXT));
    EXPECT_TRUE(Enabled(ID_EXIT_INSTALLATION));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), page); // Enter presses nothing
}

TEST_F(ProgressPages, ExitDuringTheInstallationFirstAbortsThenEnds) {
    Open(Progress);
    InstallState = InstallStateValue::Installing;
    Command(ID_EXIT_INSTALLATION);
    EXPECT_EQ(InstallState.load(), InstallStateValue::Aborted);
    EXPECT_TRUE(WinIsWindowVisible(page)); // the page stays
    // A close request behaves as "Exit Installation": now it ends the wizard at once.
    WinSendMsg(page, WM_CLOSE, MPVOID, MPVOID);
    DispatchPosted();
    EXPECT_FALSE(WinIsWindowVisible(page));
}

TEST_F(ProgressPages, TheBarFollowsTheMembersOfThePackage) {
    Open(Progress);
    ProgressBarLength = 0;
    selectedPackage.MembersTotal = 3;
    // The page's bar is 330 pixels long; the arm stands on the last pixel filled.
    const struct {
        int done;
        LONG arm;
    } steps[] = {{0, -1}, {1, 109}, {2, 219}, {3, 329}};
    for (const auto& step : steps) {
        selectedPackage.MembersDone = step.done;
        WinSendMsg(page, UM_PROGRESS, MPVOID, MPVOID);
        EXPECT_EQ(ProgressBarLength.load(), 330);
        EXPECT_EQ(Arm(), step.arm) << step.done << " of 3";
    }
    EXPECT_EQ(Arm(), ProgressBarLength.load() - 1);
    // While a support file is extracted the messages are not about this bar.
    ExtractingSupportFile = 1;
    selectedPackage.MembersDone = 1;
    WinSendMsg(page, UM_PROGRESS, MPVOID, MPVOID);
    ExtractingSupportFile = 0;
    EXPECT_EQ(Arm(), ProgressBarLength.load() - 1);
}

TEST_F(ProgressPages, ACompletedInstallationMakesObjectsEditsConfigSysAndMovesOn) {
    Open(Progress);
    InstallState = InstallStateValue::Completed;
    ClearEngineCalls();
    WinSendMsg(page, UM_INSTALL_ENDED, MPVOID, MPVOID);
    EXPECT_EQ(EngineCalls(), (std::vector<std::string>{"CreateDesktopObjects",
                                                       "CreateUninstallObject", "EditConfigSys"}));
    EXPECT_TRUE(Enabled(ID_NEXT));
    DispatchPosted(); // the posted Next
    EXPECT_EQ(CurrentPage.load(), Completion);
    EXPECT_FALSE(WinIsWindowVisible(page));
}

TEST_F(ProgressPages, CompletionEndsTheSectionOnceAndFinishRestartsOnlyWhenAsked) {
    struct Case {
        bool sectionEnded;
        ULONG reboot;
        bool endsSection, restarts;
    } cases[] = {
        {false, ID_CHOICE_1, true, true},
        {true, ID_REBOOT_LATER, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reboot == ID_CHOICE_1 ? "Reboot now" : "Reboot later, undone before");
        std::filesystem::remove(machine.Folder() / "events.log");
        ClearEngineCalls();
        SectionEnded = c.sectionEnded;
        Open(Completion);
        EXPECT_EQ(Called("EndSection no"), c.endsSection);
        EXPECT_FALSE(Enabled(ID_BACK));
        EXPECT_FALSE(Enabled(ID_EXIT_INSTALLATION));
        EXPECT_TRUE(Enabled(ID_NEXT));
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(page, ID_NEXT));
        EXPECT_EQ(WinQueryButtonCheckstate(page, ID_CHOICE_1), 1u);  // opens on "Reboot now"
        WinSendDlgItemMsg(page, c.reboot, BM_CLICK, MPVOID, MPVOID); // as a click picks it
        Command(ID_NEXT);
        EXPECT_FALSE(WinIsWindowVisible(page));
        std::string events = TestMachine::Read(machine.Folder() / "events.log");
        EXPECT_EQ(events.find("restart requested") != std::string::npos, c.restarts) << events;
        WinDestroyWindow(page);
        page = 0;
    }
}

} // namespace
