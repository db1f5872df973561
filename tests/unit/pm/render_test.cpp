// Rendered pixels of a dialog on the desktop: the Warp 4 colours where the look puts them.
#include "no_display.h"
#include "os2_pm.h"
#include "pm/desktop.h"
#include "test_ids.h"

#include "display/colors.h"

#include <gtest/gtest.h>

namespace {

namespace c = display::colors;

// The dialog is painted and then composed onto a framebuffer the size of the whole screen, so the
// desktop coordinates from WinQueryWindowPos index the framebuffer directly.
TEST(Render, DialogPartsHaveTheirColours) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, DLG_FORM, nullptr);
    ASSERT_NE(dlg, 0u);
    WinCheckButton(dlg, ID_CHECK, 1);
    WinUpdateWindow(dlg);
    display::Framebuffer fb(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                            WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
    pm::ComposeDesktop(fb);
    SWP d, ok, ef;
    WinQueryWindowPos(dlg, &d);
    WinQueryWindowPos(WinWindowFromID(dlg, DID_OK), &ok);
    WinQueryWindowPos(WinWindowFromID(dlg, ID_NAME), &ef);
    // The samples stay a few pixels inside the dialog frame of width b: for example, the
    // background sample at d.x + b + 2 lies just past the frame's inner edge.
    LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    struct Sample {
        const char* what;
        LONG x, y;
        display::Color colour;
    };
    // Button and entry-field positions are relative to the dialog, so d.x and d.y are added to
    // turn them into desktop points; the default-button sample sits on the button's leftmost
    // column, halfway up.
    const Sample samples[] = {
        {"desktop", d.x + d.cx + 5, d.y - 5, c::Desktop},
        {"active title bar", d.x + d.cx - b - 3, d.y + d.cy - b - 3, c::ActiveTitle},
        {"dialog background", d.x + b + 2, d.y + b + 2, c::DialogBackground},
        {"default button frame", d.x + ok.x, d.y + ok.y + ok.cy / 2, c::ButtonDefault},
        {"button face", d.x + ok.x + 4, d.y + ok.y + 4, c::ButtonMiddle},
        {"entry field", d.x + ef.x + 2, d.y + ef.y + ef.cy / 2, c::EntryBackground},
    };
    for (const Sample& s : samples)
        EXPECT_EQ(fb.Pixel(s.x, s.y), s.colour) << s.what;

    // Another active window turns the title bar grey.
    HWND other = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, DLG_FORM, nullptr);
    // Moving `other` with SWP_ACTIVATE makes it the active window, and dlg loses activation
    // without moving, so the earlier d still locates its title bar.
    WinSetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_MOVE | SWP_ACTIVATE | SWP_SHOW);
    // dlg is repainted before composing, so the title bar shows the loss of activation.
    WinUpdateWindow(dlg);
    pm::ComposeDesktop(fb);
    EXPECT_EQ(fb.Pixel(d.x + d.cx - b - 3, d.y + d.cy - b - 3), c::InactiveTitle);
    WinDestroyWindow(other);
    WinDestroyWindow(dlg);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
