// Push buttons, check boxes and radio buttons, with auto-check and auto-radio groups.
#include "../dialog_nav.h"
#include "control_util.h"

#include "display/colors.h"

namespace pm {

namespace {

namespace c = display::colors;

// Push buttons, check boxes and radio buttons share one window procedure, with each window's
// check, highlight, tracking and home-default flags kept in a ButtonState reached through StateOf.
// A mouse press takes the focus and the capture and highlights the button, moves make the
// highlight follow the pointer, and the release clicks only when it lands inside. Click posts
// WM_COMMAND to the owner for push buttons; for the other kinds it changes the check state and
// sends BN_CLICKED. Focus changes move BS_DEFAULT among sibling push buttons, and the flag
// recorded at WM_CREATE decides which button gets it back.
struct ButtonState : ControlState {
    USHORT check = 0;
    bool hilite = false;
    bool tracking = false;    // pressed with the mouse, holding the capture until the release
    bool homeDefault = false; // the dialog's default: it has the emphasis while no push button
                              // beside it has the focus
};

// Takes State().mutex only for the lookup. Unknown handles and windows of other classes give
// false, so callers can pass any sibling.
bool IsPushButtonWindow(HWND hwnd) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    if (!w || !IsClass(w->className, WC_BUTTON)) return false;
    ULONG kind = w->style & BS_PRIMARYSTYLES;
    return kind == BS_PUSHBUTTON || kind == BS_USERBUTTON;
}

// As in PM, the push button with the focus carries the default emphasis (Enter presses it);
// when the focus goes to anything else, the dialog's own default button has it again.
void GiveDefaultEmphasis(HWND button, HWND to) {
    HWND parent = WinQueryWindow(button, QW_PARENT);
    // Walks the siblings in z-order. With `to` 0, every push button that has BS_DEFAULT is
    // cleared.
    for (HWND c = WinQueryWindow(parent, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
        if (!IsPushButtonWindow(c)) continue;
        bool has = (WinQueryWindowULong(c, QWL_STYLE) & BS_DEFAULT) != 0;
        // Only buttons whose flag is wrong get a message, so the other buttons are not restyled.
        if (has != (c == to)) WinSendMsg(c, BM_SETDEFAULT, MPFROMSHORT(c == to), nullptr);
    }
}

void FocusChanged(HWND hwnd, HWND other, bool gained) {
    if (!IsPushButtonWindow(hwnd)) return;
    if (gained) {
        GiveDefaultEmphasis(hwnd, hwnd);
        return;
    }
    // The push button taking the focus next to this one takes the emphasis itself.
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    // That button's own WM_SETFOCUS gain handler gives itself the emphasis, so nothing is done
    // here.
    if (other && IsPushButtonWindow(other) && WinQueryWindow(other, QW_PARENT) == parent) return;
    HWND home = 0;
    // The first home default in z-order wins. If there is none, `home` stays 0 and the emphasis is
    // cleared from every sibling.
    for (HWND c = WinQueryWindow(parent, QW_TOP); c && !home; c = WinQueryWindow(c, QW_NEXT))
        if (IsPushButtonWindow(c) && StateOf<ButtonState>(c).homeDefault) home = c;
    GiveDefaultEmphasis(hwnd, home);
}

bool Inside(HWND hwnd, MPARAM mp1) {
    PaintInfo info = QueryPaintInfo(hwnd);
    LONG x = MouseX(mp1), y = MouseY(mp1);
    // The range is half-open, in window coordinates: with cx 80, x from 0 to 79 is inside and 80
    // is outside.
    return x >= 0 && y >= 0 && x < info.cx && y < info.cy;
}

void SetHilite(HWND hwnd, ButtonState& s, bool on) {
    // Skipping an unchanged state avoids a needless repaint on every mouse move.
    if (s.hilite == on) return;
    s.hilite = on;
    Invalidate(hwnd);
}

ULONG Kind(const PaintInfo& info) {
    return info.style & BS_PRIMARYSTYLES;
}

bool IsRadio(ULONG kind) {
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

void SetCheck(HWND hwnd, USHORT state) {
    auto& s = StateOf<ButtonState>(hwnd);
    if (s.check != state) {
        s.check = state;
        Invalidate(hwnd);
    }
}

void Click(HWND hwnd) {
    PaintInfo info = QueryPaintInfo(hwnd);
    if (!info.enabled) return;
    ULONG kind = Kind(info);
    auto& s = StateOf<ButtonState>(hwnd);
    switch (kind) {
    case BS_PUSHBUTTON:
    case BS_USERBUTTON:
        // Posted, not sent, so the owner handles it after this message. The return skips Notify,
        // so push buttons send no BN_CLICKED.
        WinPostMsg(OwnerOf(hwnd), WM_COMMAND, MPFROMSHORT(IdOf(hwnd)),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        return;
    case BS_AUTOCHECKBOX:
        SetCheck(hwnd, s.check ? 0 : 1);
        break;
    case BS_AUTO3STATE:
        // Cycles 0 → 1 → 2 → 0.
        SetCheck(hwnd, static_cast<USHORT>((s.check + 1) % 3));
        break;
    case BS_AUTORADIOBUTTON:
        // One ticked button per group: the others of the group are cleared.
        for (HWND g : GroupOf(hwnd)) {
            if (g == hwnd) continue;
            PaintInfo gi = QueryPaintInfo(g);
            // Only auto radio buttons of the group are cleared. Other kinds in the group keep
            // their state.
            if (Kind(gi) == BS_AUTORADIOBUTTON) WinSendMsg(g, BM_SETCHECK, MPFROMSHORT(0), nullptr);
        }
        SetCheck(hwnd, 1);
        break;
    default:
        break;
    }
    Notify(hwnd, BN_CLICKED, MPFROMHWND(hwnd));
}

void PaintButton(HWND hwnd) {
    RECTL rc;
    HPS hps = WinBeginPaint(hwnd, 0, &rc);
    display::Painter* p = PainterOf(hps);
    // No painter means nothing is drawn, and the early return skips the rest of the paint.
    if (!p) return;
    PaintInfo info = QueryPaintInfo(hwnd);
    const auto& s = StateOf<ButtonState>(hwnd);
    const display::Font& font = FontOf(hwnd);
    display::Rect r{0, 0, static_cast<int>(info.cx), static_cast<int>(info.cy)};
    display::Color ink = info.enabled ? c::WindowText : c::DisabledText;
    ULONG kind = Kind(info);
    if (kind == BS_PUSHBUTTON || kind == BS_USERBUTTON) {
        p->FillRect(r, c::DialogBackground);
        display::Rect face = r;
        // The default frame uses the outer pixel, so the face and bevel shrink by 1 before being
        // drawn.
        if (info.style & BS_DEFAULT) {
            p->FrameRect(face, c::ButtonDefault);
            face = face.Inset(1);
        }
        p->FillRect(face, c::ButtonMiddle);
        p->Bevel(face, s.hilite ? display::BevelStyle::Sunken : display::BevelStyle::Raised, 2);
        display::Rect text = face.Inset(3);
        if (s.hilite) text = text.Offset(1, -1);
        p->DrawTextBox(font, text, info.text, ink,
                       display::TextCentre | display::TextVCentre | display::TextMnemonic,
                       c::ButtonMiddle);
        if (info.focused) p->DrawFocusRect(face.Inset(3));
        return;
    }
    p->FillRect(r, c::DialogBackground);
    // The mark is at most 13 pixels and centred vertically. With a height of 20, box is 13 and the
    // mark spans y 3 to 16.
    int box = std::min(13, r.Height());
    display::Rect mark{0, (r.Height() - box) / 2, box, (r.Height() - box) / 2 + box};
    if (IsRadio(kind))
        p->DrawRadioButton(mark, s.check != 0, info.enabled);
    else
        p->DrawCheckBox(mark, s.check != 0, info.enabled);
    // The text starts 4 pixels past the mark and runs to the right edge.
    display::Rect text{box + 4, 0, r.xRight, r.yTop};
    p->DrawTextBox(font, text, info.text, ink,
                   display::TextLeft | display::TextVCentre | display::TextMnemonic |
                       display::TextWordBreak);
    if (info.focused) {
        auto ext = display::Painter::MeasureText(font, info.text, 0, 0);
        // The focus frame hugs the measured text plus 4 pixels of margin, starting 2 pixels left
        // of it, and is clipped to the text area and the button height.
        int w = std::min(ext.width + 4, text.Width());
        int h = std::min(ext.height + 2, r.Height());
        int y0 = (r.Height() - h) / 2;
        p->DrawFocusRect({text.xLeft - 2, y0, text.xLeft - 2 + w, y0 + h});
    }
}

} // namespace

MRESULT EXPENTRY ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        // Recorded once from the creation style. Later BM_SETDEFAULT messages change BS_DEFAULT
        // but not this flag, so focus loss can restore the original default.
        StateOf<ButtonState>(hwnd).homeDefault =
            (WinQueryWindowULong(hwnd, QWL_STYLE) & BS_DEFAULT) != 0;
        return nullptr;
    case WM_SETFOCUS:
        FocusChanged(hwnd, HWNDFROMMP(mp1), SHORT1FROMMP(mp2) != 0);
        return nullptr;
    case WM_PAINT:
        PaintButton(hwnd);
        return nullptr;
    case BM_QUERYCHECK:
        return MRFROMSHORT(StateOf<ButtonState>(hwnd).check);
    case BM_SETCHECK: {
        USHORT old = StateOf<ButtonState>(hwnd).check;
        SetCheck(hwnd, SHORT1FROMMP(mp1));
        // The previous check state is returned.
        return MRFROMSHORT(old);
    }
    case BM_QUERYHILITE:
        return MRFROMSHORT(StateOf<ButtonState>(hwnd).hilite);
    case BM_SETHILITE:
        // Unlike SetHilite, this always invalidates, even when the state does not change.
        StateOf<ButtonState>(hwnd).hilite = SHORT1FROMMP(mp1) != 0;
        Invalidate(hwnd);
        return MRFROMLONG(TRUE);
    case BM_QUERYCHECKINDEX: {
        LONG i = 0;
        for (HWND g : GroupOf(hwnd)) {
            // The index counts every window GroupOf yields, in its order. -1 means none is
            // checked.
            if (SHORT1FROMMR(WinSendMsg(g, BM_QUERYCHECK, nullptr, nullptr))) return MRFROMSHORT(i);
            ++i;
        }
        return MRFROMSHORT(-1);
    }
    case BM_SETDEFAULT: {
        ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
        WinSetWindowULong(hwnd, QWL_STYLE,
                          SHORT1FROMMP(mp1) ? (style | BS_DEFAULT) : (style & ~BS_DEFAULT));
        return MRFROMLONG(TRUE);
    }
    case BM_CLICK:
        Click(hwnd);
        return nullptr;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        // A disabled button swallows the press without focus or highlight.
        if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        auto& s = StateOf<ButtonState>(hwnd);
        s.tracking = true;
        // Capture keeps the release coming here even when the pointer leaves the button.
        WinSetCapture(HWND_DESKTOP, hwnd);
        SetHilite(hwnd, s, true);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE: {
        // The pressed look follows the pointer while the button is held.
        auto& s = StateOf<ButtonState>(hwnd);
        if (s.tracking) SetHilite(hwnd, s, Inside(hwnd, mp1));
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1UP: {
        // Only a release on the button that was pressed fires it.
        auto& s = StateOf<ButtonState>(hwnd);
        if (!s.tracking) return MRFROMLONG(TRUE);
        s.tracking = false;
        // The capture is released only if it is still ours.
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
        bool fire = Inside(hwnd, mp1);
        SetHilite(hwnd, s, false);
        if (fire) Click(hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_ENABLE:
        if (!SHORT1FROMMP(mp1)) {
            auto& s = StateOf<ButtonState>(hwnd);
            // Disabling mid-press drops tracking and capture, so the later release does not fire.
            if (s.tracking && WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, 0);
            s.tracking = false;
            SetHilite(hwnd, s, false);
        }
        return nullptr;
    case WM_CHAR:
        // Space clicks on key down, without showing the pressed look.
        if (IsKeyDown(mp1) && VirtualKey(mp1, mp2) == VK_SPACE) {
            Click(hwnd);
            return MRFROMLONG(TRUE);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace pm
