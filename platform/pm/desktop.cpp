// The desktop: its size, and the composition of the top-level windows' surfaces into one
// picture, bottom first.
#include "desktop.h"

#include "pm_internal.h"

#include "display/colors.h"
#include "display/painter.h"

#include <algorithm>

namespace pm {

namespace {

// A window's placement copied out of the state, holding a shared reference so the surface outlives
// the state lock.
struct Placed {
    LONG x, y, cx, cy;
    std::shared_ptr<Surface> surface;
};

// Taken under the state mutex and returned as a copy, so composition can lock each surface without
// holding it; the order of topLevels is kept and is the painting order.
std::vector<Placed> VisibleTopLevels() {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    std::vector<Placed> out;
    for (HWND h : st.topLevels) {
        Window* w = FindLocked(h);
        if (w && (w->style & WS_VISIBLE) && w->surface)
            out.push_back({w->x, w->y, w->cx, w->cy, w->surface});
    }
    return out;
}

} // namespace

void SetDesktopSize(int width, int height) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    // A zero or negative size is ignored and the previous size kept.
    if (width > 0 && height > 0) {
        st.screenWidth = width;
        st.screenHeight = height;
    }
}

void NotifyDesktopChanged() {
    auto& st = State();
    {
        std::lock_guard lock(st.mutex);
        st.desktopDirty = true;
        st.idleCv.notify_all();
    }
    WakeDisplay();
}

void ComposeDesktop(display::Framebuffer& fb) {
    ComposeWindows(fb);
    DrawPointer(fb);
}

void ComposeWindows(display::Framebuffer& fb) {
    auto placed = VisibleTopLevels();
    display::Painter p(fb, fb.Bounds(), {0, 0});
    p.FillRect(fb.Bounds(), display::colors::Desktop);
    for (const Placed& w : placed) {
        std::lock_guard slock(w.surface->mutex);
        const display::Framebuffer& s = w.surface->fb;
        // Marks the surface as taken into the picture.
        w.surface->fresh = false;
        // The part of the surface's columns that lies on the screen, copied row by row.
        const int from = std::max<int>(0, -w.x);
        const int to = std::min<int>({s.Width(), static_cast<int>(w.cx), fb.Width() - w.x});
        for (int y = 0; y < std::min<int>(s.Height(), w.cy); ++y) {
            int sy = w.y + y;
            if (sy < 0 || sy >= fb.Height() || from >= to) continue;
            std::copy(s.Row(y) + from, s.Row(y) + to, fb.Row(sy) + w.x + from);
        }
    }
    fb.AddDamage(fb.Bounds());
}

bool AllIdleLocked() {
    auto& st = State();
    // A thread between WinInitialize and its first queue counts as busy; queues marked internal
    // are ignored, and with no application queue at all the answer is false.
    if (st.threadsAwaitingQueue > 0) return false;
    bool any = false;
    for (Queue* q : st.queues) {
        if (q->internal) continue;
        any = true;
        if (!q->waiting || HasPendingLocked(q)) return false;
    }
    return any;
}

} // namespace pm
