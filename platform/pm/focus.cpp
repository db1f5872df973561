// The active window, the keyboard focus and the mouse capture, with the WM_SETFOCUS and
// WM_ACTIVATE messages that tell windows about them.
#include "pm_internal.h"

#include <algorithm>

namespace pm {

namespace {

// Tracks the active top-level window, the keyboard focus and the mouse capture in the shared
// State(), under its mutex. Every focus or activation change goes through SetActiveLocked, which
// updates the state and queues WM_SETFOCUS and WM_ACTIVATE in a per-thread list instead of sending
// them while the mutex is held. A FocusMessages object, declared before the lock_guard, delivers
// that list in its destructor once the lock has been released. Modal boxes are ranked by
// modalOrder and kept at the end of the top-level order, and a window that a visible modal blocks
// cannot become active.
struct PendingMessage {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
};

// Each thread has its own list, so messages are delivered only by the FocusMessages destructor on
// the thread that queued them.
thread_local std::vector<PendingMessage> tlsPending;

bool IsTabStopLocked(const Window* w) {
    return (w->style & WS_TABSTOP) && UsableLocked(w);
}

// The first usable tab stop of a dialog; the checked button of a radio group is for the
// keyboard interface to choose, which runs with the mutex released.
HWND FirstTabStopLocked(const Window* dlg) {
    // Children are tried in list order; 0 means there is none, and SetActiveLocked then gives the
    // focus to the dialog itself.
    for (HWND c : dlg->children)
        if (Window* k = FindLocked(c); k && IsTabStopLocked(k)) return c;
    return 0;
}

} // namespace

// Only records the message; nothing reaches a window procedure until FocusMessages is destroyed
// with the mutex free.
void QueueFocusMessageLocked(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    tlsPending.push_back({hwnd, msg, mp1, mp2});
}

// The list is swapped out before each round, so messages that window procedures queue during
// delivery go into a fresh list and are handled in the next round of the while loop instead of
// growing the vector being iterated.
FocusMessages::~FocusMessages() {
    while (!tlsPending.empty()) {
        std::vector<PendingMessage> todo;
        todo.swap(tlsPending);
        for (const PendingMessage& m : todo) {
            bool direct = false;
            {
                std::lock_guard lock(State().mutex);
                Window* w = FindLocked(m.hwnd);
                // The window is looked up again under the mutex because it may have been destroyed
                // since the message was queued; the continue also releases the lock as the scope
                // ends.
                if (!w || w->destroying) continue;
                direct = w->queue == CurrentQueue();
            }
            // A window on this thread's queue gets the message synchronously with the mutex free;
            // a window on another thread's queue gets it posted instead.
            if (direct)
                CallProc(m.hwnd, m.msg, m.mp1, m.mp2);
            else
                WinPostMsg(m.hwnd, m.msg, m.mp1, m.mp2);
        }
    }
}

// Each window from w up to, but not including, its top-level must be visible, enabled and not
// under HWND_OBJECT; the top-level's own style is not checked. A broken parent chain or a null w
// gives false.
bool UsableLocked(const Window* w) {
    while (w && w->parent != HWND_DESKTOP) {
        if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED) || w->parent == HWND_OBJECT)
            return false;
        w = FindLocked(w->parent);
    }
    return w != nullptr;
}

bool IsUsable(HWND hwnd) {
    std::lock_guard lock(State().mutex);
    return UsableLocked(FindLocked(hwnd));
}

// Non-raised children come first and raised ones second, each group in child order, so raised
// children are painted last and end up on top.
std::vector<HWND> PaintOrderLocked(const Window* w) {
    std::vector<HWND> order;
    order.reserve(w->children.size());
    for (int pass = 0; pass < 2; ++pass)
        for (HWND c : w->children)
            if (Window* k = FindLocked(c); k && k->raised == (pass == 1)) order.push_back(c);
    return order;
}

// Example: a control at (10,20) inside a top-level frame at (100,200) gives (110,220).
void ScreenOriginLocked(const Window* w, LONG& x, LONG& y) {
    x = y = 0;
    while (w) {
        x += w->x;
        y += w->y;
        if (w->parent == HWND_DESKTOP) break;
        w = FindLocked(w->parent);
    }
}

namespace {

bool OwnedByLocked(const Window* w, const Window* owner) {
    // The walk follows the owner chain, and the depth limit of 64 ends it even if the owners form
    // a loop.
    for (int depth = 0; w && depth < 64; ++depth) {
        if (w->owner == owner->hwnd) return true;
        w = FindLocked(w->owner);
    }
    return false;
}

bool IsVisibleModal(const Window* m) {
    return m && m->modalOrder && (m->style & WS_VISIBLE) && !m->destroying;
}

} // namespace

// Returns the visible modal with the highest modalOrder above w's own, skipping any modal that w
// is owned by. Example: w has order 0 and boxes have orders 3 and 5. If w is owned by box 5, box 3
// blocks it; if not, box 5 does.
Window* BlockerOfLocked(const Window* w) {
    Window* blocker = nullptr;
    if (!w) return nullptr;
    for (HWND h : State().topLevels) {
        Window* m = FindLocked(h);
        if (!IsVisibleModal(m) || m == w || m->modalOrder <= w->modalOrder) continue;
        if (OwnedByLocked(w, m)) continue; // a box's own windows stay usable
        if (!blocker || m->modalOrder > blocker->modalOrder) blocker = m;
    }
    return blocker;
}

void MakeModalLocked(Window* w) {
    // The counter only grows, so a box made modal later outranks every earlier one.
    w->modalOrder = State().nextModalOrder++;
}

// The end of topLevels is the top of the stack. Visible modals are moved there with the other
// windows keeping their relative order, then sorted by modalOrder so that the newest box is last.
void KeepModalsOnTopLocked() {
    auto& order = State().topLevels;
    auto modal = [](HWND h) { return IsVisibleModal(FindLocked(h)); };
    auto firstModal =
        std::stable_partition(order.begin(), order.end(), [&](HWND h) { return !modal(h); });
    std::stable_sort(firstModal, order.end(), [](HWND a, HWND b) {
        return FindLocked(a)->modalOrder < FindLocked(b)->modalOrder;
    });
}

void SetActiveLocked(HWND top, HWND wantFocus) {
    auto& st = State();
    Window* w = FindLocked(top);
    // While a modal box is up no window it blocks becomes active, also not a window another
    // thread opens meanwhile: it waits behind the box, with the focus it asked for kept for
    // when the box has gone.
    if (BlockerOfLocked(w)) {
        // The focus itself does not move; it is remembered and restored when the window is
        // activated after the box has gone.
        if (wantFocus && wantFocus != top) w->lastFocus = wantFocus;
        KeepModalsOnTopLocked();
        st.desktopDirty = true;
        return;
    }
    HWND newFocus = 0;
    if (w) {
        newFocus = wantFocus;
        if (w->style & WS_MINIMIZED) newFocus = top; // an icon takes the keys itself
        if (!newFocus) {
            Window* last = FindLocked(w->lastFocus);
            // A remembered focus is reused only if it is still under this top-level and still
            // usable.
            if (last && TopLevelOfLocked(last) == w && UsableLocked(last)) newFocus = last->hwnd;
        }
        if (!newFocus && w->isDialog) newFocus = FirstTabStopLocked(w);
        if (!newFocus) newFocus = top;
    } else {
        // An unknown window deactivates everything: active becomes 0.
        top = 0;
    }
    HWND oldActive = st.active, oldFocus = st.focus;
    // No change means no messages and no repaint.
    if (oldActive == top && oldFocus == newFocus) return;
    // PM's order: the focus window loses the focus, the old frame is deactivated, the new one
    // activated, and the new focus window gains the focus.
    if (oldFocus != newFocus) {
        if (Window* of = FindLocked(oldFocus)) {
            InvalidateLocked(of);
            QueueFocusMessageLocked(oldFocus, WM_SETFOCUS, MPFROMHWND(newFocus),
                                    MPFROMSHORT(FALSE));
        }
    }
    bool activating = oldActive != top;
    if (activating) {
        if (Window* old = FindLocked(oldActive)) {
            InvalidateLocked(old);
            QueueFocusMessageLocked(oldActive, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(top));
        }
        st.active = top;
        if (w) {
            // The activated window moves to the end of the stacking order, and the modals are then
            // put back above it.
            auto it = std::find(st.topLevels.begin(), st.topLevels.end(), top);
            if (it != st.topLevels.end()) {
                st.topLevels.erase(it);
                st.topLevels.push_back(top);
            }
            KeepModalsOnTopLocked();
            QueueFocusMessageLocked(top, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(oldActive));
        }
        ++st.activations;
        st.activeNotePending = true;
        st.desktopDirty = true;
    }
    st.focus = newFocus;
    if (w) {
        // The frame itself is never stored as lastFocus, so activating the bare frame keeps the
        // control remembered earlier.
        if (newFocus != top) w->lastFocus = newFocus;
        InvalidateLocked(w);
    }
    if (oldFocus != newFocus && newFocus)
        QueueFocusMessageLocked(newFocus, WM_SETFOCUS, MPFROMHWND(oldFocus), MPFROMSHORT(TRUE));
    st.idleCv.notify_all();
}

void SetFocusLocked(HWND hwnd) {
    Window* w = FindLocked(hwnd);
    Window* top = w ? TopLevelOfLocked(w) : nullptr;
    if (top) SetActiveLocked(top->hwnd, hwnd);
}

} // namespace pm

using namespace pm;

// Because messages is declared before the lock, its destructor delivers the focus messages after
// the mutex has been unlocked.
BOOL WinSetFocus(HWND, HWND hwndSetFocus) {
    FocusMessages messages;
    auto& st = State();
    std::lock_guard lock(st.mutex);
    Window* w = FindLocked(hwndSetFocus);
    if (!w) {
        SetLastError(PMERR_INVALID_HWND);
        return FALSE;
    }
    Window* top = TopLevelOfLocked(w);
    // A disabled or hidden control cannot take the keyboard.
    if (!top || (w != top && !UsableLocked(w))) return FALSE;
    SetActiveLocked(top->hwnd, hwndSetFocus);
    return TRUE;
}

HWND WinQueryFocus(HWND) {
    std::lock_guard lock(State().mutex);
    return State().focus;
}

BOOL WinSetActiveWindow(HWND, HWND hwnd) {
    FocusMessages messages;
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    Window* top = w ? TopLevelOfLocked(w) : nullptr;
    if (!top) return FALSE;
    // Activating the window that is already active does nothing. Otherwise no focus is requested,
    // so the focus is restored from lastFocus or chosen as a first tab stop.
    if (State().active != top->hwnd) SetActiveLocked(top->hwnd);
    return TRUE;
}

HWND WinQueryActiveWindow(HWND) {
    std::lock_guard lock(State().mutex);
    return State().active;
}

BOOL WinSetCapture(HWND, HWND hwnd) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    // A null hwnd releases the capture; an unknown handle fails and leaves the capture unchanged.
    if (hwnd && !FindLocked(hwnd)) {
        SetLastError(PMERR_INVALID_HWND);
        return FALSE;
    }
    st.capture = hwnd;
    return TRUE;
}

HWND WinQueryCapture(HWND) {
    std::lock_guard lock(State().mutex);
    return State().capture;
}
