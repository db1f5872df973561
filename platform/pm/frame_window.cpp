// Frame windows: border, title bar with system menu and min/max buttons, the client window,
// and the standard window built from them.
#include "frame_window.h"
#include "input_recorder.h"
#include "paint.h"
#include "pm_internal.h"
#include "resource_images.h"
#include "system_menu.h"

#include "display/colors.h"

#include <utility>

namespace pm {

namespace c = display::colors;

// Draws and handles frame windows. LayoutOfFrame computes, from the frame flags and the frame's
// size, where the border, title bar, system-menu box, min/max buttons and client area lie, with y
// growing upward; painting, WM_SIZE and the mouse handling in FrameProc all rely on it. FrameProc
// paints either the frame or, when it is minimised, an icon with a label. It also turns presses on
// the title buttons into WM_SYSCOMMAND on release and maps system commands to WinSetWindowPos.
// WinCreateStdWindow creates the frame, sets its flags and icon, adds a FID_CLIENT child, and only
// then applies the maximised, minimised or visible state requested.
FrameLayout LayoutOfFrame(HWND frame) {
    std::lock_guard lock(State().mutex);
    FrameLayout l;
    Window* w = FindLocked(frame);
    // An unknown frame yields an all-zero layout; its empty rectangles match no point in Inside
    // and draw no buttons.
    if (!w) return l;
    l.border = FrameBorderWidth(w->frameFlags);
    l.titleHeight = TitleBarHeight(w->frameFlags);
    // Example: cx=200, cy=100, border 4, title height 18 gives a title of {4,78,196,96}.
    l.title = {l.border, w->cy - l.border - l.titleHeight, w->cx - l.border, w->cy - l.border};
    LONG button = l.titleHeight;
    if (w->frameFlags & FCF_SYSMENU)
        l.sysMenu = {l.title.xLeft, l.title.yBottom, l.title.xLeft + button, l.title.yTop};
    LONG right = l.title.xRight;
    // The max button takes the right end and the min button sits to its left; in the example they
    // are {178,78,196,96} and {160,78,178,96}.
    if (w->frameFlags & FCF_MAXBUTTON) {
        l.maxButton = {right - button, l.title.yBottom, right, l.title.yTop};
        right -= button;
    }
    if (w->frameFlags & FCF_MINBUTTON) {
        l.minButton = {right - button, l.title.yBottom, right, l.title.yTop};
    }
    // In the example the client is {4,4,196,78}.
    l.client = {l.border, l.border, w->cx - l.border, w->cy - l.border - l.titleHeight};
    return l;
}

namespace {

bool IsMinimized(HWND hwnd) {
    return (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED) != 0;
}

bool IsMaximized(HWND hwnd) {
    return (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MAXIMIZED) != 0;
}

// A minimised frame: its icon over its title, on the desktop.
void PaintIcon(HWND hwnd, display::Painter& p, const PaintInfo& info) {
    display::Rect whole{0, 0, static_cast<int>(info.cx), static_cast<int>(info.cy)};
    p.FillRect(whole, display::colors::Desktop);
    int size = 32;
    display::Rect icon =
        display::MakeRect((whole.Width() - size) / 2, whole.yTop - size - 2, size, size);
    HPOINTER h =
        static_cast<HPOINTER>(LONGFROMMR(WinSendMsg(hwnd, WM_QUERYICON, nullptr, nullptr)));
    if (auto img = PointerImage(h))
        p.DrawImage(*img, icon);
    else {
        p.FillRect(icon, c::DialogBackground);
        p.Bevel(icon, display::BevelStyle::Raised);
        p.FillRect({icon.xLeft + 3, icon.yTop - 9, icon.xRight - 3, icon.yTop - 3}, c::ActiveTitle);
    }
    // The label fills the space below the icon and is highlighted while the frame is the active
    // top-level window.
    display::Rect label{0, 0, whole.xRight, icon.yBottom - 1};
    display::Color back = info.activeTop ? c::ActiveTitle : display::colors::Desktop;
    p.FillRect(label, back);
    p.DrawTextBox(display::GetFont("9.WarpSans"), label, info.text,
                  info.activeTop ? c::ActiveTitleText : c::White,
                  display::TextCentre | display::TextVCentre, back);
}

// Notes the title-bar button being pressed; returns the one noted before.
USHORT SetPressedTitleButton(HWND hwnd, USHORT command) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    if (!w) return 0;
    // std::exchange stores the new button and hands back the old one; WM_BUTTON1UP uses that to
    // learn which button was pressed.
    return std::exchange(w->pressedTitleButton, command);
}

bool Inside(const RECTL& r, LONG x, LONG y) {
    // The rectangle is half-open (right and top edges excluded), so an empty rectangle contains no
    // point.
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

display::Rect ToRect(const RECTL& r) {
    return {r.xLeft, r.yBottom, r.xRight, r.yTop};
}

void PaintFrame(HWND hwnd) {
    RECTL all;
    HPS hps = WinBeginPaint(hwnd, 0, &all);
    display::Painter* p = PainterOf(hps);
    if (!p) return;
    PaintInfo info = QueryPaintInfo(hwnd);
    if (info.style & WS_MINIMIZED) {
        PaintIcon(hwnd, *p, info);
        return;
    }
    FrameLayout l = LayoutOfFrame(hwnd);
    display::Rect whole{0, 0, static_cast<int>(info.cx), static_cast<int>(info.cy)};
    p->FillRect(whole, c::DialogBackground);
    if (l.border > 0) {
        p->FrameRect(whole, c::WindowFrame);
        // A one-pixel outline, then a raised bevel as wide as the rest of the border.
        if (l.border > 1) p->Bevel(whole.Inset(1), display::BevelStyle::Raised, l.border - 1);
    }
    if (l.titleHeight > 0) {
        display::Rect t = ToRect(l.title);
        p->FillRect(t, info.activeTop ? c::ActiveTitle : c::InactiveTitle);
        const display::Font& f = display::GetFont("9.WarpSans Bold");
        // One title-height is left clear on the left and two on the right whatever the flags, so
        // the text never runs under the system menu or the buttons.
        display::Rect textBox{t.xLeft + static_cast<int>(l.titleHeight) + 2, t.yBottom,
                              t.xRight - 2 * static_cast<int>(l.titleHeight), t.yTop};
        p->DrawTextBox(f, textBox, info.text,
                       info.activeTop ? c::ActiveTitleText : c::InactiveTitleText,
                       display::TextCentre | display::TextVCentre,
                       info.activeTop ? c::ActiveTitle : c::InactiveTitle);
        auto button = [&](const RECTL& r) {
            // A zero-width rectangle returns an empty Rect, so a missing button is not drawn.
            if (r.xRight <= r.xLeft) return display::Rect{};
            display::Rect b = ToRect(r).Inset(1);
            p->FillRect(b, c::ButtonMiddle);
            p->Bevel(b, display::BevelStyle::Raised);
            return b;
        };
        // The system menu is the window's icon on the frame's grey, with no button around it.
        display::Rect sys = ToRect(l.sysMenu);
        if (!sys.Empty()) {
            p->FillRect(sys, c::DialogBackground);
            sys = sys.Inset(1);
            HPOINTER icon =
                static_cast<HPOINTER>(LONGFROMMR(WinSendMsg(hwnd, WM_QUERYICON, nullptr, nullptr)));
            if (auto img = PointerImage(icon))
                p->DrawImage(*img, sys.Inset(1));
            else
                p->FillRect({sys.xLeft + 3, sys.Centre().y - 1, sys.xRight - 3, sys.Centre().y + 2},
                            c::Black);
        }
        display::Rect mn = button(l.minButton);
        if (!mn.Empty())
            p->FillRect(
                {mn.Centre().x - 1, mn.Centre().y - 1, mn.Centre().x + 2, mn.Centre().y + 2},
                c::Black);
        display::Rect mx = button(l.maxButton);
        if (!mx.Empty()) p->FrameRect(mx.Inset(3), c::Black);
    }
}

} // namespace

MRESULT EXPENTRY FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        PaintFrame(hwnd);
        return nullptr;
    case WM_SIZE: {
        // The client is resized to the layout's client rectangle whenever the frame's size
        // changes.
        HWND client = WinWindowFromID(hwnd, FID_CLIENT);
        if (client) {
            FrameLayout l = LayoutOfFrame(hwnd);
            WinSetWindowPos(client, 0, l.client.xLeft, l.client.yBottom,
                            l.client.xRight - l.client.xLeft, l.client.yTop - l.client.yBottom,
                            SWP_MOVE | SWP_SIZE);
        }
        return nullptr;
    }
    case WM_SETICON: {
        std::lock_guard lock(State().mutex);
        if (Window* w = FindLocked(hwnd)) {
            w->icon = LONGFROMMP(mp1);
            InvalidateLocked(w);
        }
        return MRFROMLONG(TRUE);
    }
    case WM_QUERYICON: {
        std::lock_guard lock(State().mutex);
        Window* w = FindLocked(hwnd);
        return MRFROMLONG(w ? w->icon : 0);
    }
    case WM_CLOSE: {
        HWND client = WinWindowFromID(hwnd, FID_CLIENT);
        // Without a client the frame posts WM_QUIT to its own queue.
        if (client) return WinSendMsg(client, WM_CLOSE, mp1, mp2);
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    }
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case SC_CLOSE:
            // Alt+F4 closes as the title bar does; the close is written to OS2_RECORD here.
            if (SHORT1FROMMP(mp2) == CMDSRC_ACCELERATOR) RecordClose();
            WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
            break;
        case SC_SYSMENU:
            // The menu opens only if the frame has a system-menu box or is minimised.
            if (LayoutOfFrame(hwnd).sysMenu.xRight > 0 || IsMinimized(hwnd))
                OpenSystemMenu(hwnd, true);
            break;
        case SC_MAXIMIZE:
            // The max button toggles between maximised and the size before.
            WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                            (IsMaximized(hwnd) ? SWP_RESTORE : SWP_MAXIMIZE) | SWP_ZORDER);
            break;
        case SC_MINIMIZE:
            WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE);
            break;
        case SC_RESTORE:
            WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_ZORDER | SWP_ACTIVATE);
            break;
        }
        return nullptr;
    case WM_CHAR:
        // Enter on a minimised frame's icon brings the frame back.
        if (IsMinimized(hwnd) && !(SHORT1FROMMP(mp1) & KC_KEYUP) &&
            (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) &&
            (SHORT2FROMMP(mp2) == VK_NEWLINE || SHORT2FROMMP(mp2) == VK_ENTER)) {
            WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
            return MRFROMLONG(TRUE);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DOWN: {
        // The halves of mp1 are signed 16-bit values, so a point left of or below the frame stays
        // negative.
        LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
        LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
        FrameLayout l = LayoutOfFrame(hwnd);
        // Any click activates the frame before it is handled.
        WinSetActiveWindow(HWND_DESKTOP, hwnd);
        if (IsMinimized(hwnd)) {
            WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), nullptr);
            return MRFROMLONG(TRUE);
        }
        if (Inside(l.sysMenu, x, y)) {
            OpenSystemMenu(hwnd, false);
            return MRFROMLONG(TRUE);
        }
        // The min and max buttons act on their release, like any button.
        USHORT pressed = Inside(l.maxButton, x, y)   ? SC_MAXIMIZE
                         : Inside(l.minButton, x, y) ? SC_MINIMIZE
                                                     : 0;
        SetPressedTitleButton(hwnd, pressed);
        // Capturing the mouse makes the release reach the frame even if the pointer has left it.
        if (pressed) WinSetCapture(HWND_DESKTOP, hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP: {
        USHORT pressed = SetPressedTitleButton(hwnd, 0);
        if (!pressed) return MRFROMLONG(TRUE);
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
        FrameLayout l = LayoutOfFrame(hwnd);
        const RECTL& button = pressed == SC_MAXIMIZE ? l.maxButton : l.minButton;
        // The command runs only if the button is released over the same button that was pressed;
        // releasing elsewhere cancels it.
        if (Inside(button, static_cast<SHORT>(SHORT1FROMMP(mp1)),
                   static_cast<SHORT>(SHORT2FROMMP(mp1))))
            WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(pressed), nullptr);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DBLCLK: {
        FrameLayout l = LayoutOfFrame(hwnd);
        if (Inside(l.sysMenu, static_cast<SHORT>(SHORT1FROMMP(mp1)),
                   static_cast<SHORT>(SHORT2FROMMP(mp1)))) {
            // The close is recorded here because the SC_CLOSE posted next does not come from an
            // accelerator, so it is not recorded again.
            RecordClose();
            WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), nullptr);
        }
        return MRFROMLONG(TRUE);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void SetFrameFlags(HWND frame, ULONG flags) {
    std::lock_guard lock(State().mutex);
    if (Window* w = FindLocked(frame)) w->frameFlags = flags;
}

} // namespace pm

using namespace pm;

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG styleClient, HMODULE_PM hmod, ULONG idResources,
                        PHWND phwndClient) {
    ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG x = 0, y = 0, cx = 0, cy = 0;
    // Example: a 1024x768 screen gives a 768x576 frame at (128,96). Without FCF_SHELLPOSITION the
    // frame starts at size 0.
    if (fcf & FCF_SHELLPOSITION) {
        // The shell's choice: a cascade-like place in the middle of the screen.
        cx = sw * 3 / 4;
        cy = sh * 3 / 4;
        x = sw / 8;
        y = sh / 8;
    }
    // Created in its normal state and then maximised or minimised, so that it has a size and
    // place to be restored to.
    HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle,
                                 flStyle & ~(WS_VISIBLE | WS_MAXIMIZED | WS_MINIMIZED), x, y, cx,
                                 cy, 0, HWND_TOP, idResources, nullptr, nullptr);
    if (!frame) return 0;
    SetFrameFlags(frame, fcf);
    if (fcf & FCF_ICON) {
        HPOINTER icon = WinLoadPointer(HWND_DESKTOP, hmod, idResources);
        if (icon) WinSendMsg(frame, WM_SETICON, MPFROMLONG(icon), nullptr);
    }
    HWND client = 0;
    if (pszClientClass &&
        (reinterpret_cast<std::uintptr_t>(pszClientClass) >> 16 == 0xffff || *pszClientClass)) {
        FrameLayout l = LayoutOfFrame(frame);
        client = WinCreateWindow(frame, pszClientClass, nullptr, styleClient | WS_VISIBLE,
                                 l.client.xLeft, l.client.yBottom, l.client.xRight - l.client.xLeft,
                                 l.client.yTop - l.client.yBottom, frame, HWND_BOTTOM, FID_CLIENT,
                                 nullptr, nullptr);
        if (!client) {
            // On failure the frame is destroyed and 0 returned, and *phwndClient is left unset.
            WinDestroyWindow(frame);
            return 0;
        }
    }
    if (phwndClient) *phwndClient = client;
    ULONG fl = 0;
    if (flStyle & WS_MAXIMIZED) fl |= SWP_MAXIMIZE;
    if (flStyle & WS_MINIMIZED) fl |= SWP_MINIMIZE;
    // The state is applied last, so the frame is shown and activated only once its client exists.
    if (flStyle & WS_VISIBLE) fl |= SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER;
    if (fl) WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, fl);
    return frame;
}
