// The mouse pointer: the arrow by default, the clock where a dialog asks for it with
// WM_CONTROLPOINTER, and drawn over the desktop with its hot spot where the mouse is.
#include "form_dialog_fixture.h"
#include "no_display.h"
#include "os2_pm.h"
#include "pm/desktop.h"
#include "test_ids.h"

#include "display/colors.h"

#include <gtest/gtest.h>

namespace {

bool busy = false;

// While busy, the dialog wants the clock over every control but Cancel.
MRESULT EXPENTRY BusyDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROLPOINTER && busy && SHORT1FROMMP(mp1) != DID_CANCEL)
        return MRFROMLONG(WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class Pointer : public FormDialogTest {
protected:
    Pointer() : FormDialogTest(BusyDialogProc) {}
    void MoveOver(ULONG id) {
        HWND h = WinWindowFromID(dlg, id);
        SWP swp;
        WinQueryWindowPos(h, &swp);
        POINTL p{swp.cx / 2, swp.cy / 2};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        MoveTo(p.x, p.y);
    }
    void MoveTo(LONG x, LONG y) {
        display::InputEvent ev;
        ev.kind = display::InputEvent::MouseMove;
        ev.pos = {static_cast<int>(x), static_cast<int>(y)};
        pm::RouteInput(ev, false);
        QMSG q;
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
    }
    void TearDown() override {
        busy = false;
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
        FormDialogTest::TearDown();
    }
};

TEST_F(Pointer, ControlsShowWhatTheirOwnerAsksFor) {
    const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    const HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
    ASSERT_NE(arrow, 0u);
    ASSERT_NE(wait, 0u);
    ASSERT_NE(arrow, wait);
    struct Case {
        bool busy;
        ULONG over;
        HPOINTER shows;
    } cases[] = {
        {false, DID_OK, arrow},    {true, DID_OK, wait},    {true, ID_NAME, wait},
        {true, DID_CANCEL, arrow}, {false, ID_NAME, arrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over);
        busy = c.busy;
        MoveOver(c.over);
        EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), c.shows);
    }
    // Over the bare desktop it is the arrow whatever was set.
    busy = true;
    MoveOver(DID_OK);
    SWP d;
    WinQueryWindowPos(dlg, &d);
    MoveTo(d.x + d.cx + 20, d.y + d.cy + 20);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
}

TEST_F(Pointer, DrawnWithItsTipWhereTheMouseIs) {
    SWP d;
    WinQueryWindowPos(dlg, &d);
    const LONG x = d.x + d.cx + 40, y = d.y + d.cy + 40; // over the desktop
    MoveTo(x, y);
    display::Framebuffer fb(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                            WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
    pm::ComposeDesktop(fb);
    // PM's arrow: black at its tip, white inside, the desktop left of it.
    EXPECT_EQ(fb.Pixel(x, y), display::colors::Black);
    EXPECT_EQ(fb.Pixel(x + 2, y - 5), display::colors::White);
    EXPECT_EQ(fb.Pixel(x - 2, y - 5), display::colors::Desktop);
    // The clock is centred on its hot spot: white in the middle.
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    pm::ComposeDesktop(fb);
    EXPECT_EQ(fb.Pixel(x + 3, y - 3), display::colors::White);
    EXPECT_EQ(fb.Pixel(x - 3, y - 3), display::colors::White);
    // Without the pointer the windows alone are composed.
    pm::ComposeWindows(fb);
    EXPECT_EQ(fb.Pixel(x, y), display::colors::Desktop);
}

} // namespace
