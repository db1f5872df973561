// The shared vertical scroll bar.
#include "scroll_bar.h"

#include "display/colors.h"

#include <algorithm>

namespace pm {

namespace c = display::colors;

namespace {

struct BarParts {
    display::Rect up, down, thumb;
};

BarParts PartsOf(const display::Rect& bar, int top, int visible, int total) {
    BarParts b;
    b.up = {bar.xLeft, bar.yTop - ScrollBarWidth, bar.xRight, bar.yTop};
    b.down = {bar.xLeft, bar.yBottom, bar.xRight, bar.yBottom + ScrollBarWidth};
    // The track is the space between the two arrow boxes.
    int track = b.up.yBottom - b.down.yTop;
    // The thumb's height is in proportion to visible over total, at least 8 pixels and at most the
    // track: a 100-pixel track with 10 of 40 rows visible gives 25.
    int thumbH = std::clamp(track * visible / std::max(total, 1), 8, std::max(track, 8));
    // maxTop is at least 1, so the division never divides by zero. At top 0 the thumb touches the
    // up box and at maxTop it touches the down box; in the example, top 15 of 30 puts the thumb's
    // top 37 pixels below the up box.
    int maxTop = std::max(total - visible, 1);
    int y = b.up.yBottom - thumbH - (track - thumbH) * std::clamp(top, 0, maxTop) / maxTop;
    b.thumb = {bar.xLeft, y, bar.xRight, y + thumbH};
    return b;
}

} // namespace

void PaintScrollBar(display::Painter& p, const display::Rect& bar, int top, int visible,
                    int total) {
    BarParts b = PartsOf(bar, top, visible, total);
    p.FillRect(bar, c::ScrollBar);
    for (auto [r, dir] : {std::pair{b.up, display::ArrowDirection::Up},
                          std::pair{b.down, display::ArrowDirection::Down}}) {
        p.FillRect(r, c::ButtonMiddle);
        p.Bevel(r, display::BevelStyle::Raised);
        p.DrawArrow(r.Inset(4), dir, c::WindowText);
    }
    p.FillRect(b.thumb, c::ButtonMiddle);
    p.Bevel(b.thumb, display::BevelStyle::Raised);
}

int ClampTop(int top, int visible, int total) {
    // Keeps top between 0 and total - visible, and at 0 when all rows fit.
    return std::clamp(top, 0, std::max(total - visible, 0));
}

int ScrollBarClick(const display::Rect& bar, int y, int top, int visible, int total) {
    BarParts b = PartsOf(bar, top, visible, total);
    // The tests run in order: up arrow, down arrow, the track above the thumb (page up) and the
    // track below it (page down). A click on the thumb itself does not move the view.
    if (y >= b.up.yBottom) return ClampTop(top - 1, visible, total);
    if (y < b.down.yTop) return ClampTop(top + 1, visible, total);
    if (y >= b.thumb.yTop) return ClampTop(top - visible, visible, total);
    if (y < b.thumb.yBottom) return ClampTop(top + visible, visible, total);
    return top;
}

int ScrollByCommand(USHORT command, int top, int visible, int total) {
    switch (command) {
    case SB_LINEUP:
        return ClampTop(top - 1, visible, total);
    case SB_LINEDOWN:
        return ClampTop(top + 1, visible, total);
    case SB_PAGEUP:
        return ClampTop(top - visible, visible, total);
    case SB_PAGEDOWN:
        return ClampTop(top + visible, visible, total);
    default:
        // Any other command leaves top unchanged.
        return top;
    }
}

int KeepVisible(int top, int index, int visible) {
    // Scrolls by the least amount that brings index into view: top 0 with 5 visible and index 7
    // gives 3. A negative index leaves top alone.
    if (index < 0) return top;
    if (index < top) return index;
    if (index >= top + visible) return index - visible + 1;
    return top;
}

} // namespace pm
