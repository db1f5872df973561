// Window positions and sizes, visibility, z-order, activation, focus, system values and
// presentation parameters.
#include "dialog_nav.h"
#include "pm_internal.h"

#include <algorithm>
#include <cstring>

namespace pm {

namespace {

// Sizes of the desktop's furniture, in pixels.
constexpr LONG SizeBorder = 4;
// The border constants are the widths that FrameBorderWidth returns for each frame style, and
// WinQuerySysValue reports the same numbers, so both always agree.
constexpr LONG DialogBorder = 3;
constexpr LONG TitleBar = 20;
constexpr LONG ScrollBarWidth = 16;
constexpr LONG IconSize = 32;
constexpr LONG MinimizedGap = 8;

// Each icon has a gap to its left, so slot 0 sits at x = 8 and slot 2 at x = 8 + 2 * (MinimizedCx
// + 8).
LONG MinimizedX(LONG slot) {
    return MinimizedGap + slot * (MinimizedCx + MinimizedGap);
}

// This always sends. Callers use it only after the state mutex is released, so the window
// procedure can call back into these functions.
void SendOrCall(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    WinSendMsg(hwnd, msg, mp1, mp2);
}

} // namespace

// The first matching flag wins, so FCF_SIZEBORDER | FCF_BORDER gives 4, not 1.
LONG FrameBorderWidth(ULONG frameFlags) {
    if (frameFlags & FCF_SIZEBORDER) return SizeBorder;
    if (frameFlags & FCF_DLGBORDER) return DialogBorder;
    if (frameFlags & FCF_BORDER) return 1;
    return 0;
}

LONG TitleBarHeight(ULONG frameFlags) {
    return (frameFlags & FCF_TITLEBAR) ? TitleBar : 0;
}

} // namespace pm

using namespace pm;

// Every state change happens under the mutex. WM_SIZE, activation and moving the focus happen only
// after the lock is released, because they send messages whose handlers may lock the state again.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    FocusMessages messages;
    auto& st = State();
    LONG oldCx = 0, oldCy = 0, newCx = 0, newCy = 0;
    bool sized = false, activate = false;
    {
        std::lock_guard lock(st.mutex);
        Window* w = FindLocked(hwnd);
        if (!w) {
            SetLastError(PMERR_INVALID_HWND);
            return FALSE;
        }
        oldCx = w->cx;
        oldCy = w->cy;
        // Only a window that is neither maximised nor minimised saves its rectangle. Going from
        // minimised to maximised therefore keeps the rectangle it had before it was minimised.
        bool normal = !(w->style & (WS_MAXIMIZED | WS_MINIMIZED));
        auto keepRestore = [&] {
            if (!normal) return;
            w->restoreX = w->x;
            w->restoreY = w->y;
            w->restoreCx = w->cx;
            w->restoreCy = w->cy;
            w->hasRestore = true;
        };
        // For a child window, SWP_MINIMIZE on its own changes neither the geometry nor the style.
        if ((fl & SWP_MINIMIZE) && w->parent == HWND_DESKTOP) {
            // An icon in the next free place of the row along the desktop's bottom.
            keepRestore();
            std::vector<LONG> taken;
            for (HWND h : st.topLevels)
                if (Window* o = FindLocked(h); o && o != w && (o->style & WS_MINIMIZED))
                    taken.push_back(o->x);
            // This takes the lowest slot whose x no other minimised top-level window holds. With
            // icons at slots 0 and 2, the new one gets slot 1.
            LONG slot = 0;
            while (std::count(taken.begin(), taken.end(), MinimizedX(slot)))
                ++slot;
            x = MinimizedX(slot);
            y = MinimizedGap;
            cx = MinimizedCx;
            cy = MinimizedCy;
            // Forcing SWP_MOVE and SWP_SIZE makes the steps below apply the computed rectangle,
            // even when the caller passed only SWP_MINIMIZE.
            fl |= SWP_MOVE | SWP_SIZE;
            w->style |= WS_MINIMIZED;
            w->style &= ~WS_MAXIMIZED;
        } else if (fl & SWP_MAXIMIZE) {
            keepRestore();
            // A maximised frame hides its border just off the screen.
            LONG b = FrameBorderWidth(w->frameFlags);
            x = -b;
            y = -b;
            cx = st.screenWidth + 2 * b;
            cy = st.screenHeight + 2 * b;
            fl |= SWP_MOVE | SWP_SIZE;
            w->style |= WS_MAXIMIZED;
            w->style &= ~WS_MINIMIZED;
        } else if (fl & SWP_RESTORE) {
            // The saved rectangle is applied only when leaving the maximised or minimised state.
            // Restoring a normal window keeps the caller's coordinates and flags.
            if (!normal && w->hasRestore) {
                x = w->restoreX;
                y = w->restoreY;
                cx = w->restoreCx;
                cy = w->restoreCy;
                fl |= SWP_MOVE | SWP_SIZE;
            }
            w->style &= ~(WS_MAXIMIZED | WS_MINIMIZED);
        }
        if (fl & SWP_MOVE) {
            w->x = x;
            w->y = y;
        }
        if (fl & SWP_SIZE) {
            // Negative sizes become 0. sized is set only when the size really changes, so a plain
            // move or a same-size call sends no WM_SIZE.
            w->cx = std::max<LONG>(cx, 0);
            w->cy = std::max<LONG>(cy, 0);
            sized = w->cx != oldCx || w->cy != oldCy;
        }
        newCx = w->cx;
        newCy = w->cy;
        if (fl & SWP_SHOW) w->style |= WS_VISIBLE;
        if (fl & SWP_HIDE) w->style &= ~WS_VISIBLE;
        // topLevels runs from bottom to top. HWND_BOTTOM puts the window first, and any other
        // hwndInsertBehind puts it on top.
        if ((fl & SWP_ZORDER) && w->parent == HWND_DESKTOP) {
            std::erase(st.topLevels, hwnd);
            if (hwndInsertBehind == HWND_BOTTOM)
                st.topLevels.insert(st.topLevels.begin(), hwnd);
            else
                st.topLevels.push_back(hwnd);
        }
        if (w->parent == HWND_DESKTOP) KeepModalsOnTopLocked();
        activate = (fl & SWP_ACTIVATE) && w->parent == HWND_DESKTOP;
        // A top-level window is repainted whole. Its queue is woken so the thread that owns it can
        // paint. A child instead invalidates its parent.
        if (w->parent == HWND_DESKTOP) {
            st.desktopDirty = true;
            w->needsPaint = true;
            w->invalid = {}; // all of it
            if (w->queue) w->queue->cv.notify_all();
        } else if (Window* p = FindLocked(w->parent)) {
            InvalidateLocked(p);
        }
        // A hidden or minimised frame hands the activation to the next frame up.
        if ((fl & (SWP_HIDE | SWP_MINIMIZE)) && w->parent == HWND_DESKTOP && st.active == hwnd) {
            // This walks from the top of the z-order down. If no other visible, non-minimised
            // frame exists, the active window stays unchanged.
            for (auto it = st.topLevels.rbegin(); it != st.topLevels.rend(); ++it) {
                Window* o = FindLocked(*it);
                if (o && *it != hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_MINIMIZED)) {
                    SetActiveLocked(*it);
                    break;
                }
            }
        }
        // The focus follows a frame that becomes an icon or comes back from one.
        if ((fl & (SWP_MINIMIZE | SWP_RESTORE)) && st.active == hwnd) SetActiveLocked(hwnd);
        st.idleCv.notify_all();
    }
    // The old and new sizes are each packed into two shorts: width, then height.
    if (sized) SendOrCall(hwnd, WM_SIZE, MPFROM2SHORT(oldCx, oldCy), MPFROM2SHORT(newCx, newCy));
    if (activate) WinSetActiveWindow(HWND_DESKTOP, hwnd);
    if (fl & SWP_HIDE) MoveFocusOffUnusable(hwnd);
    return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    if (!w || !pswp) {
        SetLastError(PMERR_INVALID_HWND);
        return FALSE;
    }
    *pswp = SWP{};
    pswp->x = w->x;
    pswp->y = w->y;
    pswp->cx = w->cx;
    pswp->cy = w->cy;
    pswp->hwnd = hwnd;
    // Only visibility, maximised and minimised are reported. Every other field stays zeroed.
    pswp->fl = (w->style & WS_VISIBLE ? SWP_SHOW : SWP_HIDE) |
               (w->style & WS_MAXIMIZED ? SWP_MAXIMIZE : 0) |
               (w->style & WS_MINIMIZED ? SWP_MINIMIZE : 0);
    return TRUE;
}

// The rectangle is in the window's own coordinates, so its origin is always 0,0. The desktop
// reports the whole screen.
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
    std::lock_guard lock(State().mutex);
    if (hwnd == HWND_DESKTOP) {
        *prclDest = RECTL{0, 0, State().screenWidth, State().screenHeight};
        return TRUE;
    }
    Window* w = FindLocked(hwnd);
    if (!w || !prclDest) {
        SetLastError(PMERR_INVALID_HWND);
        return FALSE;
    }
    *prclDest = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}

// The rectangle and the children flag are ignored, and the whole window is invalidated. A null
// handle or the desktop invalidates every top-level window.
BOOL WinInvalidateRect(HWND hwnd, PRECTL, BOOL) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    if (hwnd == HWND_DESKTOP || !hwnd) {
        for (HWND h : st.topLevels)
            if (Window* w = FindLocked(h)) InvalidateLocked(w);
        st.desktopDirty = true;
        return TRUE;
    }
    Window* w = FindLocked(hwnd);
    if (!w) {
        SetLastError(PMERR_INVALID_HWND);
        return FALSE;
    }
    InvalidateLocked(w);
    return TRUE;
}

BOOL WinUpdateWindow(HWND hwnd) {
    Queue* q = CurrentQueue();
    {
        std::lock_guard lock(State().mutex);
        Window* w = FindLocked(hwnd);
        if (!w) return FALSE;
        // A window owned by another thread's queue is left for that thread to paint, yet the call
        // still succeeds.
        if (w->queue != q) return TRUE;
    }
    // Painting runs outside the lock because it sends messages.
    PaintPending(q);
    return TRUE;
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
    std::lock_guard lock(State().mutex);
    auto screenOrigin = [](HWND h, LONG& x, LONG& y) { ScreenOriginLocked(FindLocked(h), x, y); };
    LONG fx, fy, tx, ty;
    screenOrigin(hwndFrom, fx, fy);
    screenOrigin(hwndTo, tx, ty);
    // Each point is shifted by the difference between the screen origins. Mapping from a window at
    // (10,20) to one at (100,50) turns (5,5) into (-85,-25).
    for (LONG i = 0; i < cwpt; ++i) {
        prgptl[i].x += fx - tx;
        prgptl[i].y += fy - ty;
    }
    return TRUE;
}

LONG WinQuerySysValue(HWND, LONG iSysValue) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    switch (iSysValue) {
    case SV_CXSCREEN:
    case SV_CXFULLSCREEN:
        return st.screenWidth;
    case SV_CYSCREEN:
        return st.screenHeight;
    case SV_CYFULLSCREEN:
        // The full-screen height leaves out one title bar: 768 - 20 = 748. The full-screen width
        // is the whole screen.
        return st.screenHeight - TitleBar;
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER:
        return SizeBorder;
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME:
        return DialogBorder;
    case SV_CXBORDER:
    case SV_CYBORDER:
        return 1;
    case SV_CYTITLEBAR:
    case SV_CYMENU:
        return TitleBar;
    case SV_CXVSCROLL:
    case SV_CYHSCROLL:
    case SV_CYVSCROLLARROW:
    case SV_CXHSCROLLARROW:
        return ScrollBarWidth;
    case SV_CXMINMAXBUTTON:
    case SV_CYMINMAXBUTTON:
        return TitleBar - 2;
    case SV_CXICON:
    case SV_CYICON:
    case SV_CXPOINTER:
    case SV_CYPOINTER:
        return IconSize;
    case SV_DBLCLKTIME:
        return 500;
    case SV_CXDBLCLK:
    case SV_CYDBLCLK:
        return 4;
    default:
        // An unknown index yields 0.
        return 0;
    }
}

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
    {
        std::lock_guard lock(State().mutex);
        Window* w = FindLocked(hwnd);
        if (!w) {
            SetLastError(PMERR_INVALID_HWND);
            return FALSE;
        }
        // Any other id succeeds without change and without WM_PRESPARAMCHANGED.
        if (id != PP_FONTNAMESIZE) return TRUE; // colours are not kept
        const char* p = static_cast<const char*>(pbParam);
        // strnlen stops at cbParam, so a name without a terminator is cut there. A null buffer
        // clears the font.
        w->font.assign(p, p ? strnlen(p, cbParam) : 0);
        InvalidateLocked(w);
    }
    WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
    return TRUE;
}

ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf,
                        ULONG) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    if (!w || (id1 != PP_FONTNAMESIZE && id2 != PP_FONTNAMESIZE) || cbBuf == 0) return 0;
    std::string f = FontOfLocked(w);
    // The result counts the terminator. A 7-character font name with cbBuf = 5 copies 5 bytes, and
    // the last one becomes 0, leaving 4 characters.
    ULONG n = std::min<ULONG>(static_cast<ULONG>(f.size()) + 1, cbBuf);
    std::memcpy(pbBuf, f.c_str(), n);
    static_cast<char*>(pbBuf)[n - 1] = 0;
    if (pulId) *pulId = PP_FONTNAMESIZE;
    return n;
}
