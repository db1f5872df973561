// Painting support for the PM's own window procedures: the Painter behind an HPS and the
// common Warp 4 drawing pieces.
#pragma once

#include "os2_pm.h"

#include "display/painter.h"

#include <string>

namespace pm {

// The painter of an HPS from WinBeginPaint; nullptr for an unknown handle.
display::Painter* PainterOf(HPS hps);
// The font in effect for the window being painted.
const display::Font& FontOf(HWND hwnd);
// Colour of a CLR_* index or an RGB value.
display::Color ColorOf(LONG clr);

// Whole-window states a control reads while it paints.
struct PaintInfo {
    std::string text;
    ULONG style = 0;
    bool enabled = true;
    bool focused = false;
    bool activeTop = false;
    LONG cx = 0, cy = 0;
};
PaintInfo QueryPaintInfo(HWND hwnd);

} // namespace pm
