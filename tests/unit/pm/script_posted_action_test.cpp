// Script actions that reach a window procedure do not wait for it: a page that answers a choice
// with a message box leaves the player free to answer the box. And ids named as the program
// registered them.
#include "hang_guard.h"
#include "no_display.h"
#include "os2_pm.h"
#include "pm/pm_internal.h"
#include "pm/script_player.h"
#include "pm_script_names.h"
#include "test_ids.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

// Written by AskingProc on the page thread and read by the player thread, hence atomic.
std::atomic<ULONG> boxAnswer{0};

// Answers a new drive choice with a box, as the Destination page answers a drive with too
// little room.
MRESULT EXPENTRY AskingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The box is modal inside the window procedure, so the procedure returns only after someone
    // answers it, and whoever sent the notification waits as long.
    if (msg == WM_CONTROL && SHORT1FROMMP(mp1) == ID_LIST && SHORT2FROMMP(mp1) == CBN_EFCHANGE) {
        boxAnswer = WinMessageBox(HWND_DESKTOP, hwnd, "Drive D: is full.", "Form", 0,
                                  MB_OK | MB_INFORMATION | MB_MOVEABLE);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Runs one parsed line without dispatching: the dialogs here live on the page thread, which runs
// its own message loop.
bool Play(const std::string& line, std::string& why) {
    display::ScriptAction a;
    std::string error;
    EXPECT_TRUE(display::ParseScriptLine(line, 1, a, error)) << error;
    return pm::RunScriptAction(a, why);
}

TEST(ScriptPostedAction, SelectAnsweredWithABoxDoesNotHoldUpThePlayer) {
    kvtest::HangGuard guard("SelectAnsweredWithABoxDoesNotHoldUpThePlayer");
    // This thread plays the script, as the player's own thread does.
    HAB hab = WinInitialize(0);
    // The player's own queue is marked internal so that idle waits count only the page thread.
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    {
        std::lock_guard lock(pm::State().mutex);
        pm::CurrentQueue()->internal = true;
    }
    std::promise<HWND> shown;
    std::thread page([&] {
        HAB h = WinInitialize(0);
        HMQ q = WinCreateMsgQueue(h, 0);
        HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, AskingProc, 0, DLG_FORM, nullptr);
        for (const char* row : {"Drive C: 80 megabytes free.", "Drive D: 1 megabytes free."})
            WinSendDlgItemMsg(dlg, ID_LIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(row));
        WinSetActiveWindow(HWND_DESKTOP, dlg);
        shown.set_value(dlg);
        QMSG m;
        while (WinGetMsg(h, &m, 0, 0, 0))
            WinDispatchMsg(h, &m);
        WinDestroyWindow(dlg);
        WinDestroyMsgQueue(q);
        WinTerminate(h);
    });
    HWND dlg = shown.get_future().get();
    std::string why;
    // 500 is the dialog's id, as the idle test's message "(dialog 500)" shows; the wait ends once
    // the page sits in its loop.
    EXPECT_TRUE(Play("wait 500", why)) << why;
    // This must return while AskingProc is still inside WinMessageBox; if the selection waited for
    // the procedure, the player would block and never reach the answer, and the hang guard would
    // end the test.
    EXPECT_TRUE(Play("select 506 \"Drive D: 1 megabytes free.\"", why)) << why;
    EXPECT_TRUE(Play("wait msgbox", why)) << why;
    EXPECT_TRUE(Play("expect msgbox \"Drive D: is full.\"", why)) << why;
    EXPECT_TRUE(Play("answer OK", why)) << why;
    // boxAnswer is set on the page thread only after WinMessageBox returns, so it is polled rather
    // than read once.
    EXPECT_TRUE(kvtest::WaitUntil([] { return boxAnswer.load() == MBID_OK; }));
    // A second wait confirms the page got back to its message loop after the box closed.
    EXPECT_TRUE(Play("wait 500", why)) << why;
    WinPostMsg(dlg, WM_QUIT, nullptr, nullptr);
    page.join();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

TEST(ScriptPostedAction, IdsByTheNamesTheProgramRegistered) {
    const PMSCRIPTNAME names[] = {{"DLG_FORM", DLG_FORM}, {"ID_CHECK", ID_CHECK}};
    EXPECT_TRUE(PmSetScriptNames(names, 2));
    // Each name is unusable: one starts with a digit, one is a script word ("wait msgbox"), and
    // one holds a hyphen; the whole call is refused.
    const PMSCRIPTNAME unwritable[] = {{"9LIVES", 1}, {"msgbox", 2}, {"ID-X", 3}};
    EXPECT_FALSE(PmSetScriptNames(unwritable, 3));
    int id = 0;
    // ID_CHECK still resolves, so a refused call leaves earlier registrations in place, and none
    // of the refused batch's names are added.
    EXPECT_TRUE(pm::ScriptNameToId("ID_CHECK", id));
    EXPECT_EQ(id, ID_CHECK);
    EXPECT_FALSE(pm::ScriptNameToId("msgbox", id));
    EXPECT_FALSE(pm::ScriptNameToId("ID_NOWHERE", id));

    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, DLG_FORM, nullptr);
    ASSERT_NE(dlg, 0u);
    WinSetActiveWindow(HWND_DESKTOP, dlg);
    std::string why;
    EXPECT_TRUE(Play("expect unchecked ID_CHECK", why)) << why;
    EXPECT_TRUE(Play("click ID_CHECK", why)) << why;
    // The click's effect arrives as posted messages, so they are dispatched before the state is
    // checked again.
    QMSG q;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
        WinDispatchMsg(hab, &q);
    EXPECT_TRUE(Play("expect checked ID_CHECK", why)) << why;
    EXPECT_FALSE(Play("click ID_NOWHERE", why));
    // An unknown name fails the action with a reason naming it, not a parse error.
    EXPECT_EQ(why, "no id is named ID_NOWHERE");
    WinDestroyWindow(dlg);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
