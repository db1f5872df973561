// A frame's system menu: the pop-up under the title bar's icon with Restore, Minimize,
// Maximize and Close, opened by a click on the icon or by Alt+Space and Shift+Esc.
#include "system_menu.h"

#include "controls/control_util.h"
#include "frame_window.h"
#include "input_recorder.h"

#include "display/colors.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace pm {

namespace {

namespace c = display::colors;

// Class name that OpenSystemMenu registers on first use and then passes to WinCreateWindow, which
// looks the class up by this name.
constexpr const char* kMenuClass = "PM.SystemMenu";
// Extra height added to the font's line height for each row.
constexpr LONG kItemPadding = 6;
// Margin inside each row on both sides of the text. OpenSystemMenu counts it three times in the
// menu's width.
constexpr LONG kSidePadding = 10;

// One row of the menu. A row that is not enabled is painted in the disabled colour and can be
// neither selected nor chosen.
struct MenuItem {
    const char* text; // with '~' before the mnemonic
    // Only drawn, right-aligned in the row. These keys are not handled here.
    const char* accelerator;
    // SC_ value posted to the frame as WM_SYSCOMMAND when the row is chosen.
    USHORT command;
    bool enabled;
};

// Per-menu state reached through StateOf. frame receives the chosen command, and selected is -1
// while no row is selected.
struct MenuState : ControlState {
    HWND frame = 0;
    std::vector<MenuItem> items;
    int selected = -1;
};

// Row height used by hit testing, painting and sizing alike, so the three agree. For example, a
// line height of 14 gives rows of 20.
LONG ItemHeight() {
    return display::GetFont("9.WarpSans").LineHeight() + kItemPadding;
}

std::vector<MenuItem> ItemsFor(HWND frame) {
    ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
    ULONG flags = 0;
    {
        std::lock_guard lock(State().mutex);
        if (Window* w = FindLocked(frame)) flags = w->frameFlags;
    }
    bool minimized = style & WS_MINIMIZED, maximized = style & WS_MAXIMIZED;
    std::vector<MenuItem> items;
    if (flags & (FCF_MINBUTTON | FCF_MAXBUTTON))
        items.push_back({"~Restore", "Alt+F5", SC_RESTORE, minimized || maximized});
    if (flags & FCF_MINBUTTON) items.push_back({"Mi~nimize", "Alt+F9", SC_MINIMIZE, !minimized});
    if (flags & FCF_MAXBUTTON) items.push_back({"Ma~ximize", "Alt+F10", SC_MAXIMIZE, !maximized});
    // Close is always present and enabled, so the list is never empty and MoveSelection's modulo
    // by n never divides by zero.
    items.push_back({"~Close", "Alt+F4", SC_CLOSE, true});
    return items;
}

// The item under a point of the menu, or -1.
int ItemAt(HWND menu, LONG x, LONG y) {
    PaintInfo info = QueryPaintInfo(menu);
    if (x < 0 || x >= info.cx || y < 0 || y >= info.cy) return -1;
    const auto& s = StateOf<MenuState>(menu);
    // Rows count down from the top, below a 2-pixel border. With cy 88 and rows of 21: y 60 gives
    // (88-2-60)/21 = 1, the second row. y 1 gives 85/21 = 4, which is -1 for a four-row menu, so
    // the bottom border hits nothing.
    int index = static_cast<int>((info.cy - 2 - y) / ItemHeight());
    return index >= 0 && index < static_cast<int>(s.items.size()) ? index : -1;
}

// Repaints only when the selection changes, so mouse moves within one row cause no invalidation.
void Select(HWND menu, int index) {
    auto& s = StateOf<MenuState>(menu);
    if (s.selected == index) return;
    s.selected = index;
    Invalidate(menu);
}

// The frame is active again after its menu, unless the menu went because another window
// became active.
void CloseMenu(HWND menu) {
    // The frame is read and activity tested before destruction. WinDestroyWindow would otherwise
    // activate the topmost visible window, not necessarily this frame. Capture is released so the
    // mouse reaches other windows again.
    HWND frame = StateOf<MenuState>(menu).frame;
    const bool wasActive = WinQueryActiveWindow(HWND_DESKTOP) == menu;
    if (WinQueryCapture(HWND_DESKTOP) == menu) WinSetCapture(HWND_DESKTOP, 0);
    WinDestroyWindow(menu);
    if (wasActive && WinIsWindow(0, frame)) WinSetActiveWindow(HWND_DESKTOP, frame);
}

// An index of -1 (Enter with nothing selected), an index out of range and a disabled row are all
// ignored. The frame and command are copied before the menu is destroyed. The command is posted
// rather than sent, so the frame handles it after this procedure returns. The second parameter
// carries whether the mouse chose it.
void Choose(HWND menu, int index, bool mouse) {
    const auto& s = StateOf<MenuState>(menu);
    if (index < 0 || index >= static_cast<int>(s.items.size()) || !s.items[index].enabled) return;
    HWND frame = s.frame;
    USHORT command = s.items[index].command;
    CloseMenu(menu);
    if (command == SC_CLOSE) RecordClose();
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_MENU, mouse));
}

// Walks at most n rows in direction dir, wrapping and skipping disabled rows. With nothing
// selected, the start is -1 going down (first step lands on 0) or 0 going up (first step lands on
// n-1). For n 4, at 3, dir 1, step 1: (3+1+4)%4 = 0, which wraps to the top.
void MoveSelection(HWND menu, int dir) {
    const auto& s = StateOf<MenuState>(menu);
    int n = static_cast<int>(s.items.size());
    int at = s.selected;
    for (int step = 1; step <= n; ++step) {
        int i = ((at < 0 ? (dir > 0 ? -1 : 0) : at) + dir * step % n + n) % n;
        if (s.items[i].enabled) {
            Select(menu, i);
            return;
        }
    }
}

// Each row is drawn twice into the same text box: the label left-aligned with its mnemonic
// underlined, then the accelerator right-aligned. Rows start 2 pixels below the top, matching
// ItemAt.
void Paint(HWND menu) {
    RECTL rc;
    HPS hps = WinBeginPaint(menu, 0, &rc);
    display::Painter* p = PainterOf(hps);
    if (!p) return;
    PaintInfo info = QueryPaintInfo(menu);
    const auto& s = StateOf<MenuState>(menu);
    const display::Font& font = display::GetFont("9.WarpSans");
    display::Rect whole{0, 0, static_cast<int>(info.cx), static_cast<int>(info.cy)};
    p->FillRect(whole, c::DialogBackground);
    p->FrameRect(whole, c::WindowFrame);
    p->Bevel(whole.Inset(1), display::BevelStyle::Raised);
    const int h = static_cast<int>(ItemHeight());
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        const MenuItem& item = s.items[i];
        int top = whole.yTop - 2 - static_cast<int>(i) * h;
        display::Rect row{2, top - h, whole.xRight - 2, top};
        // A selected row that is disabled is painted as unselected.
        bool lit = static_cast<int>(i) == s.selected && item.enabled;
        display::Color back = lit ? c::Highlight : c::DialogBackground;
        display::Color ink = !item.enabled ? c::DisabledText
                             : lit         ? c::HighlightText
                                           : c::WindowText;
        p->FillRect(row, back);
        display::Rect text{row.xLeft + kSidePadding, row.yBottom, row.xRight - kSidePadding,
                           row.yTop};
        p->DrawTextBox(font, text, item.text, ink, display::TextVCentre | display::TextMnemonic,
                       back);
        p->DrawTextBox(font, text, item.accelerator, ink, display::TextRight | display::TextVCentre,
                       back);
    }
}

// Every path returns true, so no key ever passes on to WinDefWindowProc and the frame. Key
// releases are ignored.
bool HandleKey(HWND menu, MPARAM mp1, MPARAM mp2) {
    if (!IsKeyDown(mp1)) return true;
    switch (VirtualKey(mp1, mp2)) {
    case VK_UP:
        MoveSelection(menu, -1);
        return true;
    case VK_DOWN:
        MoveSelection(menu, 1);
        return true;
    case VK_NEWLINE:
    case VK_ENTER:
        Choose(menu, StateOf<MenuState>(menu).selected, false);
        return true;
    case VK_ESC:
    case VK_ALT:
    case VK_F10:
        CloseMenu(menu);
        return true;
    default:
        break;
    }
    // Only keys carrying a character can be mnemonics. The letter after the first '~' is compared
    // case-insensitively, so "Mi~nimize" answers to n or N. Only the first matching row is tried,
    // even if it is disabled.
    if (!(SHORT1FROMMP(mp1) & KC_CHAR)) return true;
    // A mnemonic letter chooses its item.
    char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(SHORT1FROMMP(mp2))));
    const auto& items = StateOf<MenuState>(menu).items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const char* tilde = std::strchr(items[i].text, '~');
        if (tilde && std::tolower(static_cast<unsigned char>(tilde[1])) == ch) {
            Choose(menu, static_cast<int>(i), false);
            return true;
        }
    }
    return true;
}

MRESULT EXPENTRY SystemMenuProc(HWND menu, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        Paint(menu);
        return nullptr;
    case WM_MOUSEMOVE:
        // The message is not passed to WinDefWindowProc, so no pointer is set over the menu.
        // Outside the rows, the selection stays as it was.
        if (int i = ItemAt(menu, MouseX(mp1), MouseY(mp1)); i >= 0) Select(menu, i);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
        // A press outside the menu closes it.
        if (ItemAt(menu, MouseX(mp1), MouseY(mp1)) < 0) CloseMenu(menu);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK: {
        // A double click on the frame's icon closes the frame, as without the menu.
        HWND frame = StateOf<MenuState>(menu).frame;
        POINTL pt{MouseX(mp1), MouseY(mp1)};
        // The point is mapped into frame coordinates and tested against the frame's icon rectangle
        // before the menu closes. A double click on a row does nothing. Anywhere else it closes
        // the menu, and on the icon it also closes the frame.
        WinMapWindowPoints(menu, frame, &pt, 1);
        FrameLayout l = LayoutOfFrame(frame);
        bool onIcon = pt.x >= l.sysMenu.xLeft && pt.x < l.sysMenu.xRight &&
                      pt.y >= l.sysMenu.yBottom && pt.y < l.sysMenu.yTop;
        if (ItemAt(menu, MouseX(mp1), MouseY(mp1)) >= 0) return MRFROMLONG(TRUE);
        CloseMenu(menu);
        if (onIcon) {
            RecordClose();
            WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
                       MPFROM2SHORT(CMDSRC_MENU, TRUE));
        }
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP:
        // Choosing on release lets a press, drag and release pick the row under the release point.
        if (int i = ItemAt(menu, MouseX(mp1), MouseY(mp1)); i >= 0) Choose(menu, i, true);
        return MRFROMLONG(TRUE);
    case WM_CHAR:
        return MRFROMLONG(HandleKey(menu, mp1, mp2));
    case WM_ACTIVATE:
        // Another window activated (a click elsewhere, a box opening): the menu goes.
        if (!SHORT1FROMMP(mp1)) CloseMenu(menu);
        return nullptr;
    default:
        return WinDefWindowProc(menu, msg, mp1, mp2);
    }
}

} // namespace

// The function-local static registers the class once per process, on the first call. Width is the
// widest label plus accelerator, plus three side paddings, 4 for the borders, and 16. A widest of
// 120 gives 170. Height is the rows plus 2 pixels of border at top and bottom.
void OpenSystemMenu(HWND frame, bool fromKeyboard) {
    static bool registered = [] {
        WinRegisterClass(0, kMenuClass, SystemMenuProc, 0, 0);
        return true;
    }();
    (void)registered;
    auto items = ItemsFor(frame);
    const display::Font& font = display::GetFont("9.WarpSans");
    LONG width = 0;
    for (const MenuItem& item : items)
        width = std::max<LONG>(
            width, display::Painter::MeasureText(font, item.text, display::TextMnemonic).width +
                       font.TextWidth(item.accelerator));
    width += 3 * kSidePadding + 4 + 16;
    LONG height = static_cast<LONG>(items.size()) * ItemHeight() + 4;
    // Under the icon, kept on the screen.
    SWP f{};
    WinQueryWindowPos(frame, &f);
    FrameLayout l = LayoutOfFrame(frame);
    LONG x = f.x + l.sysMenu.xLeft;
    // The menu hangs below the icon, or below the top of a minimized frame. x is clamped to the
    // screen width, and y is only kept from going below 0.
    LONG y = f.y + (f.fl & SWP_MINIMIZE ? f.cy : l.sysMenu.yBottom) - height;
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    x = std::clamp<LONG>(x, 0, std::max<LONG>(0, sw - width));
    y = std::max<LONG>(y, 0);
    // A desktop child owned by the frame, so it becomes a top-level window with its own surface.
    HWND menu = WinCreateWindow(HWND_DESKTOP, kMenuClass, "", 0, x, y, width, height, frame,
                                HWND_TOP, 0, nullptr, nullptr);
    if (!menu) return;
    auto& s = StateOf<MenuState>(menu);
    s.frame = frame;
    s.items = std::move(items);
    {
        std::lock_guard lock(State().mutex);
        if (Window* w = FindLocked(menu)) w->isMenu = true;
    }
    // The menu is activated and given focus and capture, so every key and mouse event goes to
    // SystemMenuProc. From the keyboard, moving down from -1 selects the first enabled row.
    WinSetWindowPos(menu, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    WinSetFocus(HWND_DESKTOP, menu);
    WinSetCapture(HWND_DESKTOP, menu);
    if (fromKeyboard) MoveSelection(menu, 1);
}

} // namespace pm
