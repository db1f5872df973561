// Painting: each top-level window is painted whole, on its own thread, into its own surface;
// the compositor puts the surfaces together on the desktop.
#include "paint.h"
#include "pm_internal.h"

#include "display/colors.h"
#include "display/fonts.h"

#include "display/text_layout.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

namespace pm {

namespace {

struct PaintContext {
    HPS hps = 0;
    HWND hwnd = 0;
    std::optional<display::Painter> painter;
};

thread_local std::vector<PaintContext*> tlsContexts;
std::atomic<ULONG> nextHps{0x10000};

// Presentation spaces from WinGetPS: the window whose font they measure with.
std::mutex gScreenPsMutex;
std::map<HPS, HWND> gScreenPs;

HWND WindowOfPs(HPS hps) {
    for (PaintContext* c : tlsContexts)
        if (c->hps == hps) return c->hwnd;
    std::lock_guard lock(gScreenPsMutex);
    auto it = gScreenPs.find(hps);
    return it == gScreenPs.end() ? 0 : it->second;
}

// DT_QUERYEXTENT: as PM does, only the first line is laid out (wrapped at the box's width with
// DT_WORDBREAK); the box becomes that line's extent and the characters it takes, with the
// spaces or the line break after it, are returned, so a caller can measure line after line.
LONG QueryTextExtent(HWND hwnd, std::string_view text, PRECTL prcl, ULONG flCmd) {
    const display::Font& font = FontOf(hwnd);
    const int width = static_cast<int>(prcl->xRight - prcl->xLeft);
    auto lines = display::LayoutText(font, text, width, (flCmd & DT_WORDBREAK) != 0,
                                     (flCmd & DT_MNEMONIC) != 0, 1);
    const LONG lineHeight = font.LineHeight();
    const LONG lineWidth = lines.empty() ? 0 : lines.front().width;
    LONG x = prcl->xLeft;
    if (flCmd & DT_RIGHT)
        x = prcl->xRight - lineWidth;
    else if (flCmd & DT_CENTER)
        x = prcl->xLeft + (width - lineWidth) / 2;
    LONG y = prcl->yTop - lineHeight;
    if (flCmd & DT_BOTTOM)
        y = prcl->yBottom;
    else if (flCmd & DT_VCENTER)
        y = prcl->yBottom + (prcl->yTop - prcl->yBottom - lineHeight) / 2;
    *prcl = RECTL{x, y, x + lineWidth, y + lineHeight};
    return lines.empty() ? 0 : static_cast<LONG>(lines.front().next);
}

struct PaintNode {
    HWND hwnd;
    LONG x, y, cx, cy; // in the top-level window
};

// Paints hwnd and then its visible children (same thread only), each clipped to its parent.
void PaintTree(display::Framebuffer& fb, HWND hwnd, display::Rect clip, LONG ox, LONG oy) {
    std::vector<PaintNode> kids;
    LONG cx = 0, cy = 0;
    LONG border = 0, title = 0; // a frame's own parts, which its children never paint over
    {
        std::lock_guard lock(State().mutex);
        Window* w = FindLocked(hwnd);
        if (!w) return;
        cx = w->cx;
        cy = w->cy;
        if (w->frameFlags) {
            border = FrameBorderWidth(w->frameFlags);
            title = TitleBarHeight(w->frameFlags);
        }
        // A minimised frame is its icon alone.
        bool icon = w->parent == HWND_DESKTOP && (w->style & WS_MINIMIZED);
        for (HWND c : icon ? std::vector<HWND>{} : PaintOrderLocked(w)) {
            Window* k = FindLocked(c);
            if (k && (k->style & WS_VISIBLE) && k->queue == CurrentQueue())
                kids.push_back({c, k->x, k->y, k->cx, k->cy});
        }
    }
    display::Rect mine = display::Intersect(
        clip, display::MakeRect(ox, oy, static_cast<int>(cx), static_cast<int>(cy)));
    if (mine.Empty()) return;
    PaintContext ctx;
    ctx.hps = nextHps++;
    ctx.hwnd = hwnd;
    ctx.painter.emplace(fb, mine, display::Point{static_cast<int>(ox), static_cast<int>(oy)});
    tlsContexts.push_back(&ctx);
    CallProc(hwnd, WM_PAINT, nullptr, nullptr);
    tlsContexts.pop_back();
    // A control placed under the title bar (a dialog's units are small with some fonts) must not
    // paint over the caption.
    const display::Rect inside = display::Intersect(
        mine, display::MakeRect(ox + border, oy + border, static_cast<int>(cx - 2 * border),
                                static_cast<int>(cy - 2 * border - title)));
    for (const PaintNode& k : kids)
        PaintTree(fb, k.hwnd, inside, ox + k.x, oy + k.y);
}

} // namespace

void PaintPending(Queue* q) {
    auto& st = State();
    struct Pending {
        HWND hwnd;
        std::shared_ptr<Surface> surface;
        display::Rect invalid; // empty: all of it
    };
    std::vector<Pending> todo;
    {
        std::lock_guard lock(st.mutex);
        for (HWND h : st.topLevels) {
            Window* w = FindLocked(h);
            if (w && w->queue == q && w->needsPaint && (w->style & WS_VISIBLE)) {
                w->needsPaint = false;
                todo.push_back({h, w->surface, w->invalid});
                w->invalid = {};
            }
        }
    }
    for (auto& [h, surface, invalid] : todo) {
        LONG cx, cy;
        {
            std::lock_guard lock(st.mutex);
            Window* w = FindLocked(h);
            if (!w) continue;
            cx = std::max<LONG>(w->cx, 1);
            cy = std::max<LONG>(w->cy, 1);
        }
        {
            std::lock_guard slock(surface->mutex);
            const bool resized = surface->fb.Width() != cx || surface->fb.Height() != cy;
            if (resized)
                surface->fb = display::Framebuffer(cx, cy, display::colors::DialogBackground);
            display::Rect clip = surface->fb.Bounds();
            if (!resized && !invalid.Empty()) clip = display::Intersect(invalid, clip);
            PaintTree(surface->fb, h, clip, 0, 0);
            surface->fresh = true;
        }
        NotifyDesktopChanged();
    }
}

display::Painter* PainterOf(HPS hps) {
    for (PaintContext* c : tlsContexts)
        if (c->hps == hps) return &*c->painter;
    return nullptr;
}

const display::Font& FontOf(HWND hwnd) {
    std::string name;
    {
        std::lock_guard lock(State().mutex);
        name = FontOfLocked(FindLocked(hwnd));
    }
    return display::GetFont(name);
}

display::Color ColorOf(LONG clr) {
    namespace c = display::colors;
    switch (clr) {
    case CLR_WHITE:
        return c::White;
    case CLR_BLACK:
    case CLR_DEFAULT:
        return c::Black;
    case CLR_BACKGROUND:
    case CLR_PALEGRAY:
        return c::DialogBackground;
    case CLR_BLUE:
        return 0x0000FF;
    case CLR_RED:
        return 0xFF0000;
    case CLR_PINK:
        return 0xFF00FF;
    case CLR_GREEN:
        return 0x00FF00;
    case CLR_CYAN:
        return 0x00FFFF;
    case CLR_YELLOW:
        return 0xFFFF00;
    case CLR_NEUTRAL:
        return c::Black;
    case CLR_DARKGRAY:
        return 0x808080;
    case CLR_DARKBLUE:
        return 0x000080;
    case CLR_DARKRED:
        return 0x800000;
    case CLR_DARKPINK:
        return 0x800080;
    case CLR_DARKGREEN:
        return 0x008000;
    case CLR_DARKCYAN:
        return 0x008080;
    case CLR_BROWN:
        return 0x808000;
    default:
        return clr >= 0 ? static_cast<display::Color>(clr) & 0xFFFFFF : c::Black;
    }
}

PaintInfo QueryPaintInfo(HWND hwnd) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    PaintInfo info;
    Window* w = FindLocked(hwnd);
    if (!w) return info;
    info.text = w->text;
    info.style = w->style;
    info.focused = st.focus == hwnd;
    info.cx = w->cx;
    info.cy = w->cy;
    Window* top = TopLevelOfLocked(w);
    // A frame keeps its active look while its system menu is open.
    Window* active = FindLocked(st.active);
    if (active && active->isMenu) active = FindLocked(active->owner);
    info.activeTop = top && active == top;
    for (Window* p = w; p; p = (p->parent == HWND_DESKTOP || p->parent == HWND_OBJECT)
                                   ? nullptr
                                   : FindLocked(p->parent))
        if (p->style & WS_DISABLED) info.enabled = false;
    return info;
}

} // namespace pm

using namespace pm;

HPS WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint) {
    for (auto it = tlsContexts.rbegin(); it != tlsContexts.rend(); ++it) {
        if ((*it)->hwnd != hwnd) continue;
        if (prclPaint) {
            display::Rect r = (*it)->painter->Clip();
            *prclPaint = RECTL{r.xLeft, r.yBottom, r.xRight, r.yTop};
        }
        return (*it)->hps;
    }
    // Outside WM_PAINT: ask for a paint instead; the caller gets a handle that draws nothing.
    WinInvalidateRect(hwnd, nullptr, FALSE);
    if (prclPaint) *prclPaint = RECTL{0, 0, 0, 0};
    return 0;
}

BOOL WinEndPaint(HPS) {
    return TRUE;
}

BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
    display::Painter* p = PainterOf(hps);
    if (!p || !prcl) return FALSE;
    p->FillRect({prcl->xLeft, prcl->yBottom, prcl->xRight, prcl->yTop}, ColorOf(lColor));
    return TRUE;
}

HPS WinGetPS(HWND hwnd) {
    if (!WinIsWindow(0, hwnd)) {
        SetLastError(PMERR_INVALID_HWND);
        return 0;
    }
    HPS hps = nextHps++;
    std::lock_guard lock(gScreenPsMutex);
    gScreenPs[hps] = hwnd;
    return hps;
}

BOOL WinReleasePS(HPS hps) {
    std::lock_guard lock(gScreenPsMutex);
    return gScreenPs.erase(hps) ? TRUE : FALSE;
}

LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                 ULONG flCmd) {
    if (!prcl || !lpchText) return 0;
    std::string_view text(lpchText, cchText < 0 ? std::strlen(lpchText) : cchText);
    HWND hwnd = WindowOfPs(hps);
    if (flCmd & DT_QUERYEXTENT) return hwnd ? QueryTextExtent(hwnd, text, prcl, flCmd) : 0;
    display::Painter* p = PainterOf(hps);
    if (!p) return 0;
    return p->DrawTextBox(FontOf(hwnd), {prcl->xLeft, prcl->yBottom, prcl->xRight, prcl->yTop},
                          text, ColorOf(clrFore), flCmd, ColorOf(clrBack));
}
