// The three boxes and the first page, each case answered by an input script of its own, played
// in a process of its own as a user would click.
#include "engine_doubles.h"
#include "hang_guard.h"
#include "install_state.h"
#include "installer_ids.h"
#include "message_boxes.h"
#include "os2_pm.h"
#include "os2_process.h"
#include "own_process.h"
#include "wizard_loop.h"
#include "wizard_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A wizard page that records what happens to its "Exit Installation" button while questions
// are asked, and where the question box stood when it was answered.
class WizardPage : public ::testing::Test {
protected:
    // Runs the case in its own process with this script and returns false; there, opens the
    // page and returns true.
    bool Open(const std::string& script) {
        if (kvtest::RanInOwnProcess({.script = script})) return false;
        ResetInstallerState();
        opened = true;
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        page = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, DLG_FIRST_PAGE,
                          nullptr);
        EXPECT_NE(page, NULLHANDLE);
        if (!page) return false;
        WinSetWindowPos(page, HWND_TOP, 100, 80, 0, 0, SWP_MOVE | SWP_SHOW);
        HWND exitButton = WinWindowFromID(page, ID_EXIT_INSTALLATION);
        EXPECT_NE(exitButton, NULLHANDLE);
        if (!exitButton) return false;
        current = this;
        buttonProc = WinSubclassWindow(exitButton, RecordingButtonProc);
        WizardWindow = page;
        InstallState = InstallStateValue::Installing;
        return true;
    }
    void TearDown() override {
        if (!opened) return;
        WizardWindow = NULLHANDLE;
        WinDestroyWindow(page);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        current = nullptr;
    }

    static MRESULT EXPENTRY RecordingButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        if (msg == WM_ENABLE && current) {
            current->enables.push_back(SHORT1FROMMP(mp1));
            SWP box{};
            if (SHORT1FROMMP(mp1) && WinQueryWindowPos(WinQueryActiveWindow(HWND_DESKTOP), &box))
                current->boxPositions.push_back({box.x, box.y});
        }
        return current->buttonProc(hwnd, msg, mp1, mp2);
    }

    static inline WizardPage* current = nullptr;
    bool opened = false;
    HAB hab = 0;
    HMQ hmq = 0;
    HWND page = 0;
    PFNWP buttonProc = nullptr;
    std::vector<USHORT> enables;
    std::vector<std::pair<LONG, LONG>> boxPositions;
};

TEST_F(WizardPage, QuestionBoxAnswersAndItsHoldOnExitInstallation) {
    if (!Open(R"(wait 269
expect text 270 "Replace C:\ORV\qzoption.exe (newer: 2026-12-01)?"
key Enter
wait 269
click 268
wait 269
click 266
wait 269
key Escape
click 267
exit
)"))
        return;
    struct Case {
        const char* how;
        QuestionAnswer answer;
        InstallStateValue state;
        AbortReasonValue reason;
    } cases[] = {
        {"Enter", AnswerYes, InstallStateValue::Installing, AbortReasonValue::None},
        {"All", AnswerAll, InstallStateValue::Installing, AbortReasonValue::None},
        {"No", AnswerNo, InstallStateValue::Installing, AbortReasonValue::None},
        {"Escape is no answer, then Cancel", AnswerCancel, InstallStateValue::Aborted,
         AbortReasonValue::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        enables.clear();
        boxPositions.clear();
        EXPECT_EQ(QuestionBox("Replace %s (newer: %s)?", "C:\\ORV\\qzoption.exe", "2026-12-01"),
                  c.answer);
        EXPECT_EQ(InstallState.load(), c.state);
        EXPECT_EQ(AbortReason.load(), c.reason);
        // Disabled while the question was open, enabled again by the answer.
        EXPECT_EQ(enables, (std::vector<USHORT>{0, 1}));
        EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(page, ID_EXIT_INSTALLATION)));
        ASSERT_EQ(boxPositions.size(), 1u);
        EXPECT_EQ(boxPositions[0], (std::pair<LONG, LONG>{130, 110}));
    }
}

TEST_F(WizardPage, ErrorBoxAbortsTheInstallationWithAnError) {
    if (!Open("wait msgbox\nexpect msgbox \"CRC check error!\"\nanswer OK\nexit\n")) return;
    EXPECT_EQ(ErrorBox("%s", "CRC check error!"), static_cast<ULONG>(MBID_OK));
    EXPECT_EQ(InstallState.load(), InstallStateValue::Aborted);
    EXPECT_EQ(AbortReason.load(), AbortReasonValue::Error);
    EXPECT_TRUE(enables.empty()); // the wizard's buttons are not the error box's business
}

TEST(NoticeBox, ReturnsTheLengthOfTheTextItShowed) {
    if (kvtest::RanInOwnProcess({.script = R"(wait msgbox
expect msgbox "No packages selected for installation!"
answer OK
wait msgbox
expect msgbox "Drive D: has 12 megabytes free."
answer OK
wait msgbox
answer OK
exit
)"}))
        return;
    ResetInstallerState();
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    EXPECT_EQ(NoticeBox("No packages selected for installation!"), 38);
    EXPECT_EQ(NoticeBox("Drive %c: has %u megabytes free.", 'D', 12u), 31);
    // Longer texts are cut to the box's buffer.
    EXPECT_EQ(NoticeBox("%s", std::string(5000, 'x').c_str()), static_cast<int>(kNoticeTextLimit));
    EXPECT_EQ(InstallState.load(), InstallStateValue::Idle); // notices change no state
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

TEST(WizardLoop, EndsWhenThePageLeavesOrCannotBeCreated) {
    if (kvtest::RanInOwnProcess({.script = "wait 330\nclick 258\nexit\n"})) return;
    ResetInstallerState();
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    CurrentPage = 0;
    EXPECT_EQ(RunWizard(), 1u); // "Exit Installation" on the first page
    EXPECT_EQ(WizardWindow.load(), NULLHANDLE);
    CurrentPage = 99; // no such page
    EXPECT_EQ(RunWizard(), static_cast<ULONG>(DID_ERROR));
    CurrentPage = 0;
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// The installation thread asks while the main thread serves the wizard's page.
std::atomic<ULONG> workerAnswer{99};

void AskingThread(ULONG) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // Bounded: without a page the question would never come, and the case fails on its answer.
    if (!kvtest::WaitUntil([] { return WizardWindow.load() != NULLHANDLE; })) return;
    workerAnswer = QuestionBox("Replace %s?", "C:\\ORV\\readme.txt");
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

TEST(WizardLoop, QuestionFromAnotherThreadLeavesThePageUsable) {
    if (kvtest::RanInOwnProcess({.script = "wait 269\nclick 266\nwait 330\nclick 258\nexit\n"}))
        return;
    ResetInstallerState();
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, AskingThread, 0, CREATE_READY, 32768), 0u);
    CurrentPage = 0;
    // The script clicks "Exit Installation" after the answer: a button left disabled would
    // not end the page, and the script would run out.
    EXPECT_EQ(RunWizard(), 1u);
    ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), 0u);
    EXPECT_EQ(workerAnswer.load(), static_cast<ULONG>(AnswerNo));
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
