// Mouse and keyboard input from the host or a script, delivered to windows as PM messages:
// the mouse to the window under it, to the capture window, or to the window a press started
// in until its release; keys to the focus window when it can take them.
#include "desktop.h"
#include "frame_drag.h"
#include "input_recorder.h"
#include "pm_internal.h"

#include <cstdlib>

namespace pm {

namespace {

// The window a button press started in; it gets the moves and the release, as the host's
// implicit grab would give them, unless a window holds the capture.
HWND gPressed = 0;

// The window and the point in its coordinates under a screen point; 0 for none (or a
// disabled window, which takes no clicks).
HWND HitTestLocked(LONG x, LONG y, LONG& wx, LONG& wy) {
    auto& st = State();
    Window* top = nullptr;
    for (auto it = st.topLevels.rbegin(); it != st.topLevels.rend(); ++it) {
        Window* w = FindLocked(*it);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (x >= w->x && x < w->x + w->cx && y >= w->y && y < w->y + w->cy) {
            top = w;
            break;
        }
    }
    if (!top) return 0;
    // A modal box takes all input of the windows it blocks while it is up.
    if (BlockerOfLocked(top) || (top->style & WS_DISABLED)) return 0;
    Window* at = top;
    if (top->style & WS_MINIMIZED) { // an icon: the frame takes the click
        wx = x - top->x;
        wy = y - top->y;
        return top->hwnd;
    }
    wx = x - top->x;
    wy = y - top->y;
    for (;;) {
        Window* hit = nullptr;
        auto order = PaintOrderLocked(at);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            Window* c = FindLocked(*it);
            if (!c || !(c->style & WS_VISIBLE)) continue;
            LONG bottom = c->hitHeight ? c->y + c->cy - c->hitHeight : c->y;
            if (wx >= c->x && wx < c->x + c->cx && wy >= bottom && wy < c->y + c->cy) {
                hit = c;
                break;
            }
        }
        if (!hit) break;
        if (hit->style & WS_DISABLED) return 0;
        wx -= hit->x;
        wy -= hit->y;
        at = hit;
    }
    return at->hwnd;
}

void PostLocked(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG flags = 0,
                display::Point at = {}) {
    Window* w = FindLocked(hwnd);
    if (!w || !w->queue) return;
    w->queue->posted.push_back(QMSG{hwnd, msg, mp1, mp2, 0, {at.x, at.y}, flags});
    w->queue->cv.notify_all();
}

// The window that gets a mouse message at a screen point, and the point in its coordinates.
HWND MouseTargetLocked(display::Point at, LONG& wx, LONG& wy) {
    auto& st = State();
    HWND grab = st.capture ? st.capture : gPressed;
    if (Window* g = FindLocked(grab)) {
        LONG ox, oy;
        ScreenOriginLocked(g, ox, oy);
        wx = at.x - ox;
        wy = at.y - oy;
        return grab;
    }
    return HitTestLocked(at.x, at.y, wx, wy);
}

// Keys are recorded when their window takes them, with the focus they reach.
ULONG KeyFlags(bool fromPerson) {
    return QmsgKeyboardInput | (fromPerson ? QmsgFromPerson : 0);
}

// Alt+Esc: the active window goes to the bottom and the next one up is activated, minimised
// icons included, so a keyboard alone reaches every window.
void SwitchToNextWindowLocked() {
    auto& st = State();
    if (std::erase(st.topLevels, st.active)) st.topLevels.insert(st.topLevels.begin(), st.active);
    KeepModalsOnTopLocked(); // a modal box stays where it is, above what it blocks
    for (auto it = st.topLevels.rbegin(); it != st.topLevels.rend(); ++it) {
        Window* w = FindLocked(*it);
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !w->destroying &&
            !BlockerOfLocked(w)) {
            SetActiveLocked(*it);
            break;
        }
    }
    st.desktopDirty = true;
    WakeDisplay();
}

// The system keys of the active frame, as PM's own accelerators give them before any window
// sees the key: Alt+F4 closes, Alt+F5 restores, Alt+F9 minimises, Alt+F10 maximises, Alt+Space
// and Shift+Esc open the system menu. False when the key is not one of them (or the frame
// lacks the part it asks for).
bool SystemKeyLocked(const display::InputEvent& ev) {
    auto& st = State();
    Window* frame = FindLocked(st.active);
    if (!frame || frame->isMenu || !frame->frameFlags) return false;
    const bool alt = ev.modifiers & display::ModAlt, shift = ev.modifiers & display::ModShift;
    const ULONG flags = frame->frameFlags;
    USHORT command = 0;
    if (alt && ev.key == display::VkF1 + 3 && (flags & FCF_SYSMENU))
        command = SC_CLOSE;
    else if (alt && ev.key == display::VkF1 + 4 && (flags & (FCF_MINBUTTON | FCF_MAXBUTTON)))
        command = SC_RESTORE;
    else if (alt && ev.key == display::VkF1 + 8 && (flags & FCF_MINBUTTON))
        command = SC_MINIMIZE;
    else if (alt && ev.key == display::VkF1 + 9 && (flags & FCF_MAXBUTTON))
        command = SC_MAXIMIZE;
    else if (((alt && ev.key == display::VkSpace) || (shift && ev.key == display::VkEsc)) &&
             (flags & FCF_SYSMENU))
        command = SC_SYSMENU;
    if (!command) return false;
    PostLocked(frame->hwnd, WM_SYSCOMMAND, MPFROMSHORT(command),
               MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    return true;
}

MPARAM MousePoint(LONG wx, LONG wy) {
    return MPFROM2SHORT(static_cast<SHORT>(wx), static_cast<SHORT>(wy));
}

// A mouse message of the router, with its screen point kept for a later retarget.
void PostMouseLocked(HWND h, ULONG msg, display::Point at, LONG wx, LONG wy, unsigned modifiers,
                     ULONG flags = 0) {
    PostLocked(h, msg, MousePoint(wx, wy), MPFROM2SHORT(0, modifiers), flags | QmsgMouseInput, at);
}

} // namespace

void RetargetPressLocked(Queue* q, QMSG& press) {
    auto& st = State();
    if ((press.msg != WM_BUTTON1DOWN && press.msg != WM_BUTTON1DBLCLK) || st.capture) return;
    LONG wx = 0, wy = 0;
    HWND now = HitTestLocked(press.ptl.x, press.ptl.y, wx, wy);
    Window* w = FindLocked(now);
    if (!w || now == press.hwnd || w->queue != q) return;
    HWND was = press.hwnd;
    press.hwnd = now;
    press.mp1 = MousePoint(wx, wy);
    if (gPressed == was) gPressed = now;
    LONG ox, oy;
    ScreenOriginLocked(w, ox, oy);
    for (QMSG& m : q->posted) {
        if (!(m.reserved & QmsgMouseInput) || m.hwnd != was) continue;
        if (m.msg == WM_BUTTON1DOWN || m.msg == WM_BUTTON1DBLCLK) break; // the next press
        m.hwnd = now;
        m.mp1 = MousePoint(m.ptl.x - ox, m.ptl.y - oy);
    }
}

void RouteInput(const display::InputEvent& ev, bool fromPerson) {
    using K = display::InputEvent;
    FocusMessages messages;
    auto& st = State();
    std::lock_guard lock(st.mutex);
    const bool mouse = ev.kind == K::MouseMove || ev.kind == K::MouseDown ||
                       ev.kind == K::MouseDoubleClick || ev.kind == K::MouseUp;
    if (mouse) {
        MovePointerLocked(ev.pos);
        WakeDisplay();
    }
    switch (ev.kind) {
    case K::MouseMove: {
        if (DragToLocked(ev.pos)) return;
        LONG wx = 0, wy = 0;
        if (HWND h = MouseTargetLocked(ev.pos, wx, wy))
            PostMouseLocked(h, WM_MOUSEMOVE, ev.pos, wx, wy, ev.modifiers);
        else
            SetPointerLocked(0); // over the desktop, or a window a box blocks: the arrow
        return;
    }
    case K::MouseDown:
    case K::MouseDoubleClick: {
        if (ev.button != 1) return;
        LONG wx = 0, wy = 0;
        HWND h = HitTestLocked(ev.pos.x, ev.pos.y, wx, wy);
        if (!h) return;
        Window* top = TopLevelOfLocked(FindLocked(h));
        if (top && st.active != top->hwnd) SetActiveLocked(top->hwnd);
        if (ev.kind == K::MouseDown && StartDragLocked(h, wx, wy, ev.pos)) return;
        gPressed = h;
        PostMouseLocked(h, ev.kind == K::MouseDown ? WM_BUTTON1DOWN : WM_BUTTON1DBLCLK, ev.pos, wx,
                        wy, ev.modifiers);
        return;
    }
    case K::MouseUp: {
        if (ev.button != 1 || EndDragLocked()) return;
        LONG wx = 0, wy = 0, hx = 0, hy = 0;
        HWND h = MouseTargetLocked(ev.pos, wx, wy);
        HWND under = HitTestLocked(ev.pos.x, ev.pos.y, hx, hy);
        ULONG record =
            fromPerson && gPressed && under == gPressed && h == gPressed ? QmsgRecordClick : 0;
        gPressed = 0;
        if (h) PostMouseLocked(h, WM_BUTTON1UP, ev.pos, wx, wy, ev.modifiers, record);
        return;
    }
    case K::Wheel: {
        // Three lines a notch, to the list, container or MLE under the pointer.
        LONG wx = 0, wy = 0;
        HWND h = HitTestLocked(ev.pos.x, ev.pos.y, wx, wy);
        USHORT command = ev.wheel > 0 ? SB_LINEUP : SB_LINEDOWN;
        for (int i = 0; h && i < 3 * std::abs(ev.wheel); ++i)
            PostLocked(h, WM_VSCROLL, nullptr, MPFROM2SHORT(0, command));
        return;
    }
    case K::KeyDown: {
        if (ev.key == display::VkEsc && (ev.modifiers & display::ModAlt)) {
            SwitchToNextWindowLocked();
            return;
        }
        if (SystemKeyLocked(ev)) return;
        HWND focus = st.focus ? st.focus : st.active; // keys still reach the active window
        // A disabled or hidden control takes no keys, even while it still has the focus.
        if (!focus || !ev.key || !UsableLocked(FindLocked(focus))) return;
        PostLocked(focus, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | ev.modifiers, 1, 0),
                   MPFROM2SHORT(0, ev.key), KeyFlags(fromPerson));
        return;
    }
    case K::Char:
        if (!st.focus || ev.ch < 0x20 || !UsableLocked(FindLocked(st.focus))) return;
        PostLocked(st.focus, WM_CHAR, MPFROMSH2CH(KC_CHAR | ev.modifiers, 1, 0),
                   MPFROM2SHORT(ev.ch, 0), KeyFlags(fromPerson));
        return;
    default:
        return;
    }
}

} // namespace pm
