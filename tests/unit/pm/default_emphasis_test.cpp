// The default emphasis follows the focus among push buttons, as in PM: Enter presses the push
// button that has the focus, and the dialog's own default button when the focus is elsewhere.
#include "form_dialog_fixture.h"
#include "no_display.h"
#include "os2_pm.h"
#include "pm/desktop.h"
#include "test_ids.h"

#include <gtest/gtest.h>

namespace {

ULONG lastCommand = 0;

MRESULT EXPENTRY RecordingDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND) {
        lastCommand = SHORT1FROMMP(mp1);
        return nullptr; // the dialog stays
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class DefaultEmphasis : public FormDialogTest {
protected:
    DefaultEmphasis() : FormDialogTest(RecordingDialogProc) {}
    bool HasEmphasis(ULONG id) {
        return (WinQueryWindowULong(WinWindowFromID(dlg, id), QWL_STYLE) & BS_DEFAULT) != 0;
    }
    ULONG PressEnter() {
        lastCommand = 0;
        display::InputEvent ev;
        ev.kind = display::InputEvent::KeyDown;
        ev.key = display::VkNewline;
        pm::RouteInput(ev, false);
        QMSG q;
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
        return lastCommand;
    }
};

TEST_F(DefaultEmphasis, FollowsTheFocusedPushButtonAndComesBackToTheDefault) {
    // The template makes OK the default button and Cancel a plain push button.
    struct Step {
        ULONG focus;
        bool okHasIt, cancelHasIt;
        ULONG enterPresses;
    } steps[] = {
        {DID_CANCEL, false, true, DID_CANCEL},
        {DID_OK, true, false, DID_OK},
        {DID_CANCEL, false, true, DID_CANCEL},
        {ID_NAME, true, false, DID_OK}, // an entry field: the default button takes Enter
        {ID_CHECK, true, false, DID_OK},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.focus);
        ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, s.focus)));
        EXPECT_EQ(HasEmphasis(DID_OK), s.okHasIt);
        EXPECT_EQ(HasEmphasis(DID_CANCEL), s.cancelHasIt);
        EXPECT_EQ(PressEnter(), s.enterPresses);
    }
}

TEST_F(DefaultEmphasis, FocusOnTheDialogItselfLeavesEnterToTheDefaultButton) {
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_CANCEL));
    WinSetFocus(HWND_DESKTOP, dlg);
    EXPECT_TRUE(HasEmphasis(DID_OK));
    EXPECT_FALSE(HasEmphasis(DID_CANCEL));
    EXPECT_EQ(PressEnter(), static_cast<ULONG>(DID_OK));
    // With the default button disabled, Enter presses nothing.
    WinEnableWindow(WinWindowFromID(dlg, DID_OK), FALSE);
    EXPECT_EQ(PressEnter(), 0u);
}

} // namespace
