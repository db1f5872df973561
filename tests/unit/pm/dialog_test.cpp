// Dialogs from compiled templates: creation, missing templates, control access, radio groups,
// hidden controls, positions and the keyboard.
#include "form_dialog_fixture.h"
#include "no_display.h"
#include "os2_pm.h"
#include "test_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Dialog : public FormDialogTest {
protected:
    // Returns the check state of the dialog item: 1 when ticked, 0 when not.
    ULONG Checked(ULONG id) { return WinQueryButtonCheckstate(dlg, id); }
    // Sends the virtual key to whichever window has the focus, as the keyboard would.
    void Key(USHORT vk, USHORT flags = 0) {
        HWND focus = WinQueryFocus(HWND_DESKTOP);
        WinSendMsg(focus, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | flags, 1, 0), MPFROM2SHORT(0, vk));
    }
};

TEST_F(Dialog, MissingTemplateGivesDidError) {
    // No template has id 4242, so the dialog box fails with DID_ERROR and sets the
    // resource-not-found error.
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, 4242, nullptr),
              static_cast<ULONG>(DID_ERROR));
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_RESOURCE_NOT_FOUND);
}

TEST_F(Dialog, TextsAndEnableStateGoThroughTheControlCalls) {
    EXPECT_TRUE(WinSetDlgItemText(dlg, ID_NAME, "E:\\APPS\\"));
    char buf[64];
    EXPECT_EQ(WinQueryDlgItemText(dlg, ID_NAME, sizeof buf, buf), 8u);
    EXPECT_STREQ(buf, "E:\\APPS\\");
    // A four-byte buffer takes three characters and the terminator; the count returned is the
    // characters copied.
    EXPECT_EQ(WinQueryDlgItemText(dlg, ID_NAME, 4, buf), 3u); // cut to the buffer
    EXPECT_STREQ(buf, "E:\\");
    HWND ok = WinWindowFromID(dlg, DID_OK);
    EXPECT_TRUE(WinIsWindowEnabled(ok));
    WinEnableWindow(ok, FALSE);
    EXPECT_FALSE(WinIsWindowEnabled(ok));
    // An id no child has gives a null handle.
    EXPECT_EQ(WinWindowFromID(dlg, 9999), 0u);
}

TEST_F(Dialog, AutoRadioButtonsTickOnePerGroup) {
    struct Step {
        ULONG click;
        ULONG a, b, c, otherA, otherB;
    };
    // Clicking a radio button ticks it and unticks the others of its group only; the second group
    // keeps its own tick throughout.
    const Step steps[] = {
        {ID_RADIO_B, 0, 1, 0, 0, 0},
        {ID_OTHER_A, 0, 1, 0, 1, 0}, // another group keeps its own
                                     // tick
        {ID_RADIO_C, 0, 0, 1, 1, 0},
        {ID_RADIO_A, 1, 0, 0, 1, 0},
        {ID_OTHER_B, 1, 0, 0, 0, 1},
    };
    for (const Step& s : steps) {
        WinSendDlgItemMsg(dlg, s.click, BM_CLICK, nullptr, nullptr);
        EXPECT_EQ(Checked(ID_RADIO_A), s.a) << s.click;
        EXPECT_EQ(Checked(ID_RADIO_B), s.b) << s.click;
        EXPECT_EQ(Checked(ID_RADIO_C), s.c) << s.click;
        EXPECT_EQ(Checked(ID_OTHER_A), s.otherA) << s.click;
        EXPECT_EQ(Checked(ID_OTHER_B), s.otherB) << s.click;
    }
    WinCheckButton(dlg, ID_CHECK, 1);
    EXPECT_EQ(Checked(ID_CHECK), 1u);
    // A click toggles a check box, so the ticked box becomes unticked.
    WinSendDlgItemMsg(dlg, ID_CHECK, BM_CLICK, nullptr, nullptr);
    EXPECT_EQ(Checked(ID_CHECK), 0u);
}

TEST_F(Dialog, ArrowKeysMoveAndTickWithinTheRadioGroup) {
    WinSendDlgItemMsg(dlg, ID_RADIO_A, BM_CLICK, nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_RADIO_A));
    Key(VK_DOWN);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, ID_RADIO_B));
    EXPECT_EQ(Checked(ID_RADIO_B), 1u);
    EXPECT_EQ(Checked(ID_RADIO_A), 0u);
    Key(VK_UP);
    // From RADIO_B, the first Up reaches RADIO_A and the second wraps round to RADIO_C, ticking
    // it.
    Key(VK_UP); // wraps round within the group
    EXPECT_EQ(Checked(ID_RADIO_C), 1u);
}

TEST_F(Dialog, ParentingToTheObjectWindowHidesAControlThatStillAnswers) {
    HWND a = WinWindowFromID(dlg, ID_RADIO_A);
    WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW);
    EXPECT_TRUE(WinIsWindowVisible(a));
    EXPECT_TRUE(WinSetParent(a, HWND_OBJECT, TRUE));
    EXPECT_FALSE(WinIsWindowVisible(a));
    EXPECT_EQ(WinQueryWindow(a, QW_PARENT), static_cast<HWND>(HWND_OBJECT));
    // Even under the object window the control is still found by its id through the dialog.
    EXPECT_EQ(WinWindowFromID(dlg, ID_RADIO_A), a);
}

TEST_F(Dialog, PositionsAreRelativeToTheParentsLowerLeft) {
    HWND ok = WinWindowFromID(dlg, DID_OK);
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(ok, &swp));
    EXPECT_GT(swp.cx, 0);
    // Moves OK to 12,34 within its parent and makes it 56 by 20.
    WinSetWindowPos(ok, 0, 12, 34, 56, 20, SWP_MOVE | SWP_SIZE);
    ASSERT_TRUE(WinQueryWindowPos(ok, &swp));
    EXPECT_EQ(swp.x, 12);
    EXPECT_EQ(swp.y, 34);
    RECTL r;
    // The window rectangle is in the control's own coordinates, so it runs from 0,0 to its width
    // and height.
    ASSERT_TRUE(WinQueryWindowRect(ok, &r));
    EXPECT_EQ(r.xRight, 56);
    EXPECT_EQ(r.yTop, 20);
    POINTL pt{0, 0};
    // Mapping the control's origin to the desktop adds its offset to the dialog's position.
    WinMapWindowPoints(ok, HWND_DESKTOP, &pt, 1);
    SWP dswp;
    WinQueryWindowPos(dlg, &dswp);
    EXPECT_EQ(pt.x, dswp.x + 12);
    EXPECT_EQ(pt.y, dswp.y + 34);
    // A maximised frame covers the screen with its border just outside.
    WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE);
    WinQueryWindowPos(dlg, &dswp);
    // The maximised frame starts a border width outside the screen, so its size is the screen plus
    // two borders on each axis.
    EXPECT_EQ(dswp.cx + 2 * dswp.x, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
    EXPECT_EQ(dswp.cy + 2 * dswp.y, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
}

TEST_F(Dialog, EnterPressesTheDefaultButtonAndEscapeCancels) {
    struct Case {
        USHORT vk;
        ULONG result;
    };
    for (Case c : {Case{VK_NEWLINE, DID_OK}, Case{VK_ESC, DID_CANCEL}}) {
        // WinLoadDlg creates the dialog without running it; the key is posted so WinProcessDlg's
        // loop handles it and returns the result.
        HWND d = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, DLG_FORM, nullptr);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, ID_NAME));
        WinPostMsg(WinWindowFromID(d, ID_NAME), WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0),
                   MPFROM2SHORT(0, c.vk));
        EXPECT_EQ(WinProcessDlg(d), c.result);
        WinDestroyWindow(d);
    }
}

// The outer dialog opens an inner one from its own handler; each loop ends with its own result.
std::vector<std::string>* nesting = nullptr;

MRESULT EXPENTRY InnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Posting DID_CANCEL from WM_INITDLG ends the inner dialog as soon as its loop runs, with
    // result DID_CANCEL.
    if (msg == WM_INITDLG) WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr);
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY OuterProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Posting WM_USER from WM_INITDLG delays the inner dialog until the outer loop runs; then the
    // outer dialog ends with DID_OK.
    if (msg == WM_INITDLG) WinPostMsg(hwnd, WM_USER, nullptr, nullptr);
    if (msg == WM_USER) {
        ULONG inner = WinDlgBox(HWND_DESKTOP, hwnd, InnerProc, 0, DLG_FORM, nullptr);
        nesting->push_back("inner " + std::to_string(inner));
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(Dialog, NestedModalLoopsEachEndWithTheirOwnResult) {
    std::vector<std::string> seen;
    nesting = &seen;
    ULONG outer = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, OuterProc, 0, DLG_FORM, nullptr);
    seen.push_back("outer " + std::to_string(outer));
    // The inner loop ends first with DID_CANCEL, 2, then the outer with DID_OK, 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"inner 2", "outer 1"}));
    nesting = nullptr;
}

TEST_F(Dialog, TabMovesBetweenTabStopsSkippingOthers) {
    // Ticks OTHER_A so the Shift+Tab below has a ticked button to land on, though the focus starts
    // on OTHER_B.
    WinSendDlgItemMsg(dlg, ID_OTHER_A, BM_CLICK, nullptr, nullptr);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, ID_OTHER_B));
    Key(VK_TAB);
    // The check box has no tab stop: the drop-down list comes next.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, ID_LIST));
    Key(VK_TAB, KC_SHIFT); // back into the radio group: onto its ticked button
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, ID_OTHER_A));
}

} // namespace
