// The vertical scroll bar that lists, drop-down lists, containers and the MLE share, and the
// arithmetic of a scrolled view: `total` rows, `visible` of them shown from row `top`.
#pragma once

#include "os2_pm.h"

#include "display/painter.h"

namespace pm {

constexpr int ScrollBarWidth = 16;

void PaintScrollBar(display::Painter& p, const display::Rect& bar, int top, int visible, int total);
// The top row after a click at height y on the bar: an arrow moves one row, the track above or
// below the thumb a page.
int ScrollBarClick(const display::Rect& bar, int y, int top, int visible, int total);
// The top row after a WM_VSCROLL command (SB_LINEUP, SB_PAGEDOWN, ...).
int ScrollByCommand(USHORT command, int top, int visible, int total);
// The top row that shows row `index`, moving the view as little as possible.
int KeepVisible(int top, int index, int visible);
// top limited to the rows there are.
int ClampTop(int top, int visible, int total);

} // namespace pm
