// Host input turned into PM messages: a click at a control's centre, a disabled control, a
// title bar dragged, and keys to the focus window.
#include "form_dialog_fixture.h"
#include "no_display.h"
#include "os2_pm.h"
#include "pm/desktop.h"
#include "test_ids.h"

#include <gtest/gtest.h>

namespace {

// The form dialog from FormDialogTest, plus helpers that turn host events into pm::RouteInput
// calls. Each test drains the queue with DispatchAll before it checks the state the routed input
// produced.
class InputRouting : public FormDialogTest {
protected:
    // Builds a button-1 event at a desktop point; the LONG coordinates are narrowed to int for the
    // host event.
    void Mouse(display::InputEvent::Kind kind, LONG x, LONG y) {
        display::InputEvent ev;
        ev.kind = kind;
        ev.button = 1;
        ev.pos = {static_cast<int>(x), static_cast<int>(y)};
        pm::RouteInput(ev, true);
    }
    // The centre is taken in the control's own coordinates and then mapped to the desktop. For
    // example, a 60x20 check box gives (30, 10) before mapping. A press and a release at the same
    // point make one click.
    void ClickCentreOf(ULONG id) {
        HWND h = WinWindowFromID(dlg, id);
        SWP swp;
        WinQueryWindowPos(h, &swp);
        POINTL p{swp.cx / 2, swp.cy / 2};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        Mouse(display::InputEvent::MouseDown, p.x, p.y);
        Mouse(display::InputEvent::MouseUp, p.x, p.y);
    }
    // Loops until WinPeekMsg finds nothing, so messages posted while dispatching are handled in
    // the same drain.
    void DispatchAll() {
        QMSG q;
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
    }
};

TEST_F(InputRouting, ClicksReachEnabledControlsOnly) {
    ClickCentreOf(ID_CHECK);
    DispatchAll();
    // The first click toggles the box from its unchecked start to 1.
    EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_CHECK), 1u);
    WinEnableWindow(WinWindowFromID(dlg, ID_CHECK), FALSE);
    // The control is now disabled, so the click must not toggle it back; the state stays 1.
    ClickCentreOf(ID_CHECK);
    DispatchAll();
    EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_CHECK), 1u);
}

TEST_F(InputRouting, TitleBarDragMovesTheFrame) {
    SWP before;
    WinQueryWindowPos(dlg, &before);
    LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    // Middle of the frame across, and b + 5 below its top edge, so the press lands just inside the
    // border, in the title bar. For example, y = 100, cy = 200 and b = 4 give 291. The drag of
    // (+30, -20) must move the frame by the same offset.
    LONG x = before.x + before.cx / 2, y = before.y + before.cy - b - 5;
    Mouse(display::InputEvent::MouseDown, x, y);
    Mouse(display::InputEvent::MouseMove, x + 30, y - 20);
    Mouse(display::InputEvent::MouseUp, x + 30, y - 20);
    DispatchAll();
    SWP after;
    WinQueryWindowPos(dlg, &after);
    EXPECT_EQ(after.x, before.x + 30);
    EXPECT_EQ(after.y, before.y - 20);
}

TEST_F(InputRouting, KeysGoToTheFocusWindow) {
    HWND ef = WinWindowFromID(dlg, ID_NAME);
    WinSetFocus(HWND_DESKTOP, ef);
    // The text is emptied so that the field ends up holding exactly the typed characters.
    WinSetWindowText(ef, "");
    display::InputEvent ev;
    ev.kind = display::InputEvent::Char;
    for (char c : std::string("C:\\")) {
        ev.ch = static_cast<std::uint8_t>(c);
        pm::RouteInput(ev, true);
    }
    // The event is reset so that the last character's ch does not ride along on the Tab key event.
    ev = display::InputEvent{};
    ev.kind = display::InputEvent::KeyDown;
    ev.key = display::VkTab;
    pm::RouteInput(ev, true);
    DispatchAll();
    char buf[16];
    WinQueryWindowText(ef, sizeof buf, buf);
    EXPECT_STREQ(buf, "C:\\");
    // Tab must have moved the focus off the entry field once the queue was dispatched.
    EXPECT_NE(WinQueryFocus(HWND_DESKTOP), ef);
}

} // namespace
