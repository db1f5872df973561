// Windows: classes, creation and destruction, the window tree, texts, words and styles.
#include "dialog_nav.h"
#include "pm_internal.h"

#include <algorithm>
#include <cstring>

namespace pm {

// The caller must hold State().mutex. Returns null for any handle not in the window table,
// including destroyed ones.
Window* FindLocked(HWND hwnd) {
    auto& st = State();
    auto it = st.windows.find(hwnd);
    return it == st.windows.end() ? nullptr : it->second.get();
}

bool IsTopLevelLocked(const Window* w) {
    return w->parent == HWND_DESKTOP;
}

// Returns null when the parent chain reaches HWND_OBJECT or a parent that is gone. Such windows
// have no surface to paint on, so InvalidateLocked skips them.
Window* TopLevelOfLocked(Window* w) {
    while (w && w->parent != HWND_DESKTOP) {
        if (w->parent == HWND_OBJECT) return nullptr;
        w = FindLocked(w->parent);
    }
    return w;
}

// Uses the first non-empty font found from the window up its parents, and falls back to
// "9.WarpSans" when none is set.
std::string FontOfLocked(const Window* w) {
    // Presentation parameters are inherited from the parent chain.
    while (w) {
        if (!w->font.empty()) return w->font;
        w = FindLocked(w->parent);
    }
    return "9.WarpSans";
}

// Adds the positions of the window and of each ancestor below the top-level, but not the
// top-level's own. A button at (10,5) in a client at (4,30) gives (14,35).
void OffsetInTopLevelLocked(const Window* w, LONG& x, LONG& y) {
    x = 0;
    y = 0;
    while (w && w->parent != HWND_DESKTOP) {
        x += w->x;
        y += w->y;
        w = FindLocked(w->parent);
    }
}

// Dirty area is collected on the top-level, where an empty rectangle means the whole window. A
// top-level invalidating itself, or one already waiting for a full repaint, stays whole. Otherwise
// the window's rectangle is merged in, with zero sizes widened to 1. Any thread waiting on the
// top-level's queue is woken to see needsPaint.
void InvalidateLocked(Window* w) {
    Window* top = TopLevelOfLocked(w);
    if (!top) return;
    // Only the window's own rectangle is painted again: a progress step repaints its bar, not
    // the whole page under it. An empty rectangle still stands for the whole window.
    LONG x = 0, y = 0;
    OffsetInTopLevelLocked(w, x, y);
    const display::Rect mine =
        display::MakeRect(x, y, std::max<LONG>(w->cx, 1), std::max<LONG>(w->cy, 1));
    const bool whole = w == top || (top->needsPaint && top->invalid.Empty());
    top->invalid = whole ? display::Rect{} : display::Union(top->invalid, mine);
    top->needsPaint = true;
    if (top->queue) top->queue->cv.notify_all();
}

// Class names given as integer atoms, with a high word of 0xffff, become "#n". For example,
// 0xffff0003 becomes "#3". A null name becomes the empty string.
std::string ClassNameOf(PCSZ psz) {
    auto v = reinterpret_cast<std::uintptr_t>(psz);
    if ((v >> 16) == 0xffff) return "#" + std::to_string(v & 0xffff);
    return psz ? std::string(psz) : std::string();
}

namespace {

// Removes the window from its parent's child list or from the top-level list.
void UnlinkLocked(Window* w) {
    auto& st = State();
    if (w->parent == HWND_DESKTOP) {
        std::erase(st.topLevels, w->hwnd);
        st.desktopDirty = true;
    } else if (Window* p = FindLocked(w->parent)) {
        std::erase(p->children, w->hwnd);
        InvalidateLocked(p);
    }
}

// The back of topLevels is the topmost window. HWND_BOTTOM inserts at the front and every other
// value goes on top, after which modal windows are put back above it. Children are always
// appended, whatever insertBehind says. An unknown parent only sets the parent field.
void LinkLocked(Window* w, HWND parent, HWND insertBehind) {
    auto& st = State();
    w->parent = parent;
    if (parent == HWND_DESKTOP) {
        if (insertBehind == HWND_BOTTOM)
            st.topLevels.insert(st.topLevels.begin(), w->hwnd);
        else
            st.topLevels.push_back(w->hwnd);
        KeepModalsOnTopLocked();
        st.desktopDirty = true;
    } else if (Window* p = FindLocked(parent)) {
        p->children.push_back(w->hwnd);
    }
}

// Activates the topmost visible top-level that is not being destroyed, or nothing. The window just
// unlinked is no longer in the list.
void ActivateNextLocked() {
    auto& st = State();
    for (auto it = st.topLevels.rbegin(); it != st.topLevels.rend(); ++it) {
        Window* w = FindLocked(*it);
        if (w && (w->style & WS_VISIBLE) && !w->destroying) {
            SetActiveLocked(*it);
            return;
        }
    }
    SetActiveLocked(0);
}

} // namespace

} // namespace pm

using namespace pm;

// Registering a name again replaces its entry. Existing windows keep the procedure they copied at
// creation.
BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
    if (!pszClassName || !pfnWndProc) {
        SetLastError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    std::lock_guard lock(State().mutex);
    State().classes[ClassNameOf(pszClassName)] = ClassInfo{pfnWndProc, flStyle, cbWindowData};
    return TRUE;
}

// The window belongs to the calling thread's queue, so that thread must have one. A null parent
// means the desktop. Handles come from a counter and are not reused.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams) {
    Queue* q = CurrentQueue();
    if (!q) {
        SetLastError(PMERR_NO_MSG_QUEUE);
        return 0;
    }
    auto& st = State();
    HWND hwnd = 0;
    {
        std::lock_guard lock(st.mutex);
        if (!hwndParent) hwndParent = HWND_DESKTOP;
        if (hwndParent != HWND_DESKTOP && hwndParent != HWND_OBJECT && !FindLocked(hwndParent)) {
            SetLastError(PMERR_INVALID_HWND);
            return 0;
        }
        auto cls = st.classes.find(ClassNameOf(pszClass));
        if (cls == st.classes.end()) {
            SetLastError(PMERR_INVALID_PARAMETERS);
            return 0;
        }
        auto w = std::make_unique<Window>();
        hwnd = st.nextHandle++;
        w->hwnd = hwnd;
        w->className = cls->first;
        w->proc = w->classProc = cls->second.proc;
        // Of the class style, only the two clip flags carry into the window style.
        w->style = flStyle | (cls->second.style & (CS_CLIPCHILDREN | CS_CLIPSIBLINGS));
        w->id = id;
        w->owner = hwndOwner;
        w->x = x;
        w->y = y;
        w->cx = cx;
        w->cy = cy;
        w->text = pszName ? pszName : "";
        w->queue = q;
        w->cbWindowData = cls->second.cbWindowData;
        if (pPresParams) {
            auto* pp = static_cast<const PRESPARAMS*>(pPresParams);
            const BYTE* p = reinterpret_cast<const BYTE*>(pp->aparam);
            const BYTE* end = p + pp->cb;
            // Each PARAM record is an id and a cb ULONG followed by cb bytes. Only the font name
            // is kept, cut at the first NUL within cb.
            while (p + 2 * sizeof(ULONG) <= end) {
                auto* param = reinterpret_cast<const PARAM*>(p);
                if (param->id == PP_FONTNAMESIZE)
                    w->font.assign(reinterpret_cast<const char*>(param->ab),
                                   strnlen(reinterpret_cast<const char*>(param->ab), param->cb));
                p += 2 * sizeof(ULONG) + param->cb;
            }
        }
        if (hwndParent == HWND_DESKTOP) w->surface = std::make_shared<Surface>();
        Window* raw = w.get();
        st.windows.emplace(hwnd, std::move(w));
        // The window is in the table and linked before WM_CREATE, so its procedure can already
        // query it. The lock is released before CallProc because the procedure calls back into
        // functions that take State().mutex.
        LinkLocked(raw, hwndParent, hwndInsertBehind);
    }
    // The fields are listed in the order of the CREATESTRUCT layout, which runs from pPresParams
    // back to the parent.
    CREATESTRUCT cs{
        pPresParams, pCtlData, id,      hwndInsertBehind,         hwndOwner, cy,        cx,
        y,           x,        flStyle, const_cast<PSZ>(pszName), nullptr,   hwndParent};
    // A nonzero reply to WM_CREATE refuses creation. The half-made window is destroyed and 0 is
    // returned.
    if (CallProc(hwnd, WM_CREATE, pCtlData, &cs)) {
        WinDestroyWindow(hwnd);
        SetLastError(PMERR_INVALID_PARAMETERS);
        return 0;
    }
    std::lock_guard lock(st.mutex);
    if (Window* w = FindLocked(hwnd)) {
        if (w->style & WS_VISIBLE) InvalidateLocked(w);
    }
    return hwnd;
}

// A window owned by another queue is destroyed by its own thread through WmDestroyOnOwner, and any
// nonzero reply counts as TRUE. The destroying flag makes a repeated call during destruction
// return TRUE at once. Order matters: WM_DESTROY first, then the children, then owned top-levels
// on this queue, and only then unlinking and removal from the table.
BOOL WinDestroyWindow(HWND hwnd) {
    FocusMessages messages;
    auto& st = State();
    std::vector<HWND> children;
    {
        std::unique_lock lock(st.mutex);
        Window* w = FindLocked(hwnd);
        if (!w) {
            SetLastError(PMERR_INVALID_HWND);
            return FALSE;
        }
        if (w->queue != CurrentQueue()) {
            // Destruction runs on the owner's thread, where its procedure may be running.
            lock.unlock();
            return WinSendMsg(hwnd, WmDestroyOnOwner, nullptr, nullptr) != nullptr;
        }
        if (w->destroying) return TRUE;
        w->destroying = true;
        // Copied because each child unlinks itself from this list while being destroyed.
        children = w->children;
    }
    CallProc(hwnd, WM_DESTROY, nullptr, nullptr);
    for (HWND c : children)
        WinDestroyWindow(c);
    // Owned top-level windows (dialogs owned by this one) go too.
    std::vector<HWND> owned;
    {
        std::lock_guard lock(st.mutex);
        for (HWND h : st.topLevels) {
            Window* o = FindLocked(h);
            if (o && o->owner == hwnd && !o->destroying && o->queue == CurrentQueue())
                owned.push_back(h);
        }
    }
    for (HWND h : owned)
        WinDestroyWindow(h);
    std::lock_guard lock(st.mutex);
    Window* w = FindLocked(hwnd);
    if (!w) return TRUE;
    bool wasActive = st.active == hwnd;
    UnlinkLocked(w);
    // Focus, capture and every saved lastFocus are cleared so none still names the erased handle.
    if (st.focus == hwnd) st.focus = 0;
    if (st.capture == hwnd) st.capture = 0;
    for (HWND h : st.topLevels)
        if (Window* t = FindLocked(h); t && t->lastFocus == hwnd) t->lastFocus = 0;
    st.windows.erase(hwnd);
    if (wasActive) ActivateNextLocked();
    st.desktopDirty = true;
    // Wakes threads waiting on idleCv to re-check the state.
    st.idleCv.notify_all();
    return TRUE;
}

// By default, Close leads to WM_QUIT: SC_CLOSE posts WM_CLOSE, and WM_CLOSE posts WM_QUIT to the
// window's queue.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    case WM_PAINT: {
        RECTL r;
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        WinFillRect(hps, &r, CLR_WHITE);
        WinEndPaint(hps);
        return nullptr;
    }
    case WM_CHAR:
    case WM_CONTROL: {
        // Keys and notifications a window does not use go to its owner.
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        return owner ? WinSendMsg(owner, msg, mp1, mp2) : nullptr;
    }
    case WM_COMMAND: {
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        if (owner) WinPostMsg(owner, msg, mp1, mp2);
        return nullptr;
    }
    case WM_MOUSEMOVE: {
        // The arrow, unless the owner of a control asks for another pointer over it (a page
        // at work shows the clock).
        HPOINTER pointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        // Only child windows ask their owner. The arrow is offered as the default, and
        // WM_CONTROLPOINTER's default reply returns mp2, so an owner that ignores it keeps the
        // arrow.
        if (owner && WinQueryWindow(hwnd, QW_PARENT) != HWND_DESKTOP)
            pointer = LONGFROMMR(WinSendMsg(owner, WM_CONTROLPOINTER,
                                            MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)),
                                            MPFROMLONG(pointer)));
        WinSetPointer(HWND_DESKTOP, pointer);
        return MRFROMLONG(TRUE);
    }
    case WM_CONTROLPOINTER:
        return MRFROMLONG(LONGFROMMP(mp2));
    case WM_SYSCOMMAND:
        if (SHORT1FROMMP(mp1) == SC_CLOSE) WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
        return nullptr;
    case WM_QUERYDLGCODE:
    case WM_CREATE:
    default:
        return nullptr;
    }
}

BOOL WinIsWindow(HAB, HWND hwnd) {
    std::lock_guard lock(State().mutex);
    return FindLocked(hwnd) != nullptr;
}

// Siblings come from the parent's child list, or from topLevels for a top-level. QW_NEXT and
// QW_PREV step one index along that list, and a window under HWND_OBJECT has no siblings.
// QW_FRAMEOWNER gives the same owner as QW_OWNER. Unknown codes give 0.
HWND WinQueryWindow(HWND hwnd, LONG lCode) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    Window* w = FindLocked(hwnd);
    if (!w) {
        SetLastError(PMERR_INVALID_HWND);
        return 0;
    }
    const std::vector<HWND>* siblings = nullptr;
    if (w->parent == HWND_DESKTOP)
        siblings = &st.topLevels;
    else if (Window* p = FindLocked(w->parent))
        siblings = &p->children;
    auto sib = [&](int delta) -> HWND {
        if (!siblings) return 0;
        auto it = std::find(siblings->begin(), siblings->end(), hwnd);
        if (it == siblings->end()) return 0;
        long i = (it - siblings->begin()) + delta;
        return i >= 0 && i < static_cast<long>(siblings->size()) ? (*siblings)[i] : 0;
    };
    switch (lCode) {
    case QW_PARENT:
        return w->parent;
    case QW_OWNER:
        return w->owner;
    case QW_NEXT:
        return sib(1);
    case QW_PREV:
        return sib(-1);
    case QW_TOP:
        return w->children.empty() ? 0 : w->children.front();
    case QW_BOTTOM:
        return w->children.empty() ? 0 : w->children.back();
    case QW_FRAMEOWNER:
        return w->owner;
    default:
        return 0;
    }
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    std::lock_guard lock(State().mutex);
    Window* p = FindLocked(hwndParent);
    if (!p) {
        SetLastError(PMERR_INVALID_HWND);
        return 0;
    }
    // The first direct child with the id wins.
    for (HWND c : p->children)
        if (Window* w = FindLocked(c); w && w->id == id) return c;
    // A control hidden by moving it to the object window still answers to its dialog.
    for (auto& [h, w] : State().windows)
        if (w->parent == HWND_OBJECT && w->owner == hwndParent && w->id == id) return h;
    return 0;
}

BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw) {
    {
        std::lock_guard lock(State().mutex);
        Window* w = FindLocked(hwnd);
        if (!w || (hwndNewParent != HWND_DESKTOP && hwndNewParent != HWND_OBJECT &&
                   !FindLocked(hwndNewParent))) {
            SetLastError(PMERR_INVALID_HWND);
            return FALSE;
        }
        // Keeping the old parent as owner lets WM_CONTROL and WM_COMMAND from the control still
        // reach its dialog through WinDefWindowProc.
        if (w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT && !w->owner)
            w->owner = w->parent;
        UnlinkLocked(w);
        // The window is always linked on top. A window becoming a top-level gets a surface if it
        // has none, and keeps an existing one.
        LinkLocked(w, hwndNewParent, HWND_TOP);
        if (hwndNewParent == HWND_DESKTOP && !w->surface) w->surface = std::make_shared<Surface>();
        if (fRedraw) InvalidateLocked(w);
    }
    MoveFocusOffUnusable(hwnd); // a control hidden in the object window gives up the focus
    return TRUE;
}

// The new owner is not checked.
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    if (!w) return FALSE;
    w->owner = hwndNewOwner;
    return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
    return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

// TRUE only if WS_VISIBLE is set on the window and on every ancestor up to a top-level. A chain
// ending at HWND_OBJECT or a missing parent gives FALSE.
BOOL WinIsWindowVisible(HWND hwnd) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    while (w) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (w->parent == HWND_DESKTOP) return TRUE;
        w = FindLocked(w->parent);
    }
    return FALSE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
    {
        std::lock_guard lock(State().mutex);
        Window* w = FindLocked(hwnd);
        if (!w) {
            SetLastError(PMERR_INVALID_HWND);
            return FALSE;
        }
        ULONG before = w->style;
        if (fEnable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        // When nothing changes, it returns TRUE with no repaint and no WM_ENABLE.
        if (before == w->style) return TRUE;
        InvalidateLocked(w);
    }
    // Focus leaves a window being disabled before WM_ENABLE is sent, and both happen outside the
    // lock.
    if (!fEnable) MoveFocusOffUnusable(hwnd);
    WinSendMsg(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? 1 : 0), nullptr);
    return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
    {
        std::lock_guard lock(State().mutex);
        Window* w = FindLocked(hwnd);
        if (!w) {
            SetLastError(PMERR_INVALID_HWND);
            return FALSE;
        }
        // A null text becomes empty.
        w->text = pszText ? pszText : "";
        InvalidateLocked(w);
    }
    // Controls that keep more than the text (an entry field's cursor) hear of the change.
    WinSendMsg(hwnd, WM_SETWINDOWPARAMS, nullptr, nullptr);
    return TRUE;
}

// Copies at most cchBufferMax-1 characters and a NUL. "Hello" into a buffer of 4 gives "Hel" and
// returns 3. An unknown window clears the buffer and returns 0.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    if (!w || cchBufferMax <= 0 || !pchBuffer) {
        if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = 0;
        return 0;
    }
    LONG n = std::min<LONG>(static_cast<LONG>(w->text.size()), cchBufferMax - 1);
    std::memcpy(pchBuffer, w->text.data(), n);
    pchBuffer[n] = 0;
    return n;
}

LONG WinQueryWindowTextLength(HWND hwnd) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    return w ? static_cast<LONG>(w->text.size()) : 0;
}

// The style and the id are answered from their own fields. Any other index reads the words map,
// and one never set reads 0.
ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    if (!w) return 0;
    if (index == QWL_STYLE) return w->style;
    if (index == QWS_ID) return w->id;
    auto it = w->words.find(index);
    return it == w->words.end() ? 0 : static_cast<ULONG>(it->second);
}

// Other indices must fit a 4-byte value inside the window data, counted as at least 4 bytes, so
// index 0 always works. With cbWindowData 8, indices 0 through 4 are accepted. Each index is
// stored as its own entry in words.
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    if (!w) return FALSE;
    if (index == QWL_STYLE) {
        w->style = ul;
        InvalidateLocked(w);
    } else if (index == QWS_ID) {
        w->id = ul;
    } else if (index >= 0 && static_cast<ULONG>(index) + 4 <= std::max<ULONG>(w->cbWindowData, 4)) {
        w->words[index] = ul;
    } else {
        SetLastError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    return TRUE;
}

// Truncates the ULong value, which is how QWS_ID is read as a USHORT.
USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    return static_cast<USHORT>(WinQueryWindowULong(hwnd, index));
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
    return WinSetWindowULong(hwnd, index, us);
}

// QWP_PFNWP gives the current procedure, including any subclass. Other indices share the words map
// with the ULong functions and give null when never set.
PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    if (!w) return nullptr;
    if (index == QWP_PFNWP) return reinterpret_cast<PVOID>(w->proc);
    auto it = w->words.find(index);
    return it == w->words.end() ? nullptr : reinterpret_cast<PVOID>(it->second);
}

// Any non-negative index is accepted, with no check against the window-data size as
// WinSetWindowULong makes.
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    if (!w || index < 0) return FALSE;
    w->words[index] = reinterpret_cast<std::uintptr_t>(p);
    return TRUE;
}

// Only proc changes, not classProc. The previous procedure is returned so the new one can pass
// messages on to it. An unknown window gives null.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    if (!w) return nullptr;
    PFNWP old = w->proc;
    w->proc = pfnwp;
    return old;
}
