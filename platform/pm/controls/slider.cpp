// The slider, used read-only as a progress bar: its shaft length and arm position are pixels.
#include "control_util.h"
#include "slider_geometry.h"

#include "display/colors.h"

namespace pm {

namespace {

namespace c = display::colors;

// Per-window state: arm holds a pixel offset along the shaft, and increments holds the scale's
// increment count from the creation data, left at 0 when none was given.
struct SliderState : ControlState {
    SHORT arm = 0; // pixels from the shaft's start; may stand one before it (-1)
    USHORT increments = 0;
};

// Geometry follows the window's current size, so the shaft length changes when the slider is
// resized while arm stays in pixels.
SliderGeometry GeometryOf(HWND hwnd) {
    PaintInfo info = QueryPaintInfo(hwnd);
    return SliderGeometry{static_cast<int>(info.cx), static_cast<int>(info.cy)};
}

void PaintSlider(HWND hwnd) {
    RECTL rc;
    HPS hps = WinBeginPaint(hwnd, 0, &rc);
    display::Painter* p = PainterOf(hps);
    if (!p) return;
    PaintInfo info = QueryPaintInfo(hwnd);
    auto& s = StateOf<SliderState>(hwnd);
    SliderGeometry g{static_cast<int>(info.cx), static_cast<int>(info.cy)};
    p->FillRect({0, 0, g.cx, g.cy}, c::DialogBackground);
    // The shaft rectangle reaches one pixel past each end of the arm's travel so its bevel frames
    // every arm position; with cx 110 the travel is pixels 5 to 104 and the shaft runs from 4 to
    // 106.
    display::Rect shaft{g.ShaftLeft() - 1, g.ShaftBottom(), g.ShaftLeft() + g.ShaftLength() + 1,
                        g.ShaftBottom() + SliderGeometry::ShaftBreadth};
    p->FillRect(shaft, c::WindowBackground);
    p->Bevel(shaft, display::BevelStyle::Sunken);
    // The progress fill runs from the shaft's first pixel through the arm's centre; an arm of -1
    // leaves the shaft empty, though the arm itself is still drawn on the first pixel.
    if (s.arm >= 0)
        p->FillRect({g.ShaftLeft(), shaft.yBottom + 1, g.ArmCentre(s.arm) + 1, shaft.yTop - 1},
                    c::ProgressFill);
    int ac = g.ArmCentre(s.arm);
    display::Rect arm{ac - SliderGeometry::ArmWidth / 2, shaft.yBottom - 4,
                      ac + SliderGeometry::ArmWidth / 2, shaft.yTop + 4};
    p->FillRect(arm, c::ButtonMiddle);
    p->Bevel(arm, display::BevelStyle::Raised);
}

} // namespace

MRESULT EXPENTRY SliderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: {
        auto& s = StateOf<SliderState>(hwnd);
        // mp1 may be null; then increments stays 0 and both conversions below use a single step.
        if (auto* data = static_cast<const SLDCDATA*>(mp1)) s.increments = data->usScale1Increments;
        return nullptr;
    }
    case WM_PAINT:
        PaintSlider(hwnd);
        return nullptr;
    case SLM_QUERYSLIDERINFO: {
        auto& s = StateOf<SliderState>(hwnd);
        SliderGeometry g = GeometryOf(hwnd);
        switch (SHORT1FROMMP(mp1)) {
        case SMA_SHAFTDIMENSIONS:
            return MRFROM2SHORT(g.ShaftLength(), SliderGeometry::ShaftBreadth);
        case SMA_SHAFTPOSITION:
            return MRFROM2SHORT(g.ShaftLeft(), g.ShaftBottom());
        case SMA_SLIDERARMDIMENSIONS:
            return MRFROM2SHORT(SliderGeometry::ArmWidth, SliderGeometry::ShaftBreadth + 8);
        case SMA_SLIDERARMPOSITION:
            // Pixels to increments, rounded to nearest: with increments 101 (100 steps) and a
            // shaft of 101 pixels, arm 50 gives (5000 + 50) / 100 = 50.
            if (SHORT2FROMMP(mp1) == SMA_INCREMENTVALUE) {
                int steps = s.increments > 1 ? s.increments - 1 : 1;
                int pos = s.arm < 0 ? 0 : s.arm;
                return MRFROMSHORT((pos * steps + (g.ShaftLength() - 1) / 2) /
                                   std::max(g.ShaftLength() - 1, 1));
            }
            // In range units: the arm's pixel, with the shaft length in the upper half.
            return MRFROM2SHORT(s.arm, g.ShaftLength());
        default:
            return nullptr;
        }
    }
    case SLM_SETSLIDERINFO: {
        auto& s = StateOf<SliderState>(hwnd);
        if (SHORT1FROMMP(mp1) != SMA_SLIDERARMPOSITION) return MRFROMLONG(FALSE);
        SliderGeometry g = GeometryOf(hwnd);
        if (SHORT2FROMMP(mp1) == SMA_INCREMENTVALUE) {
            int steps = s.increments > 1 ? s.increments - 1 : 1;
            // Increments to pixels, truncating: with increments 11 (10 steps) and a shaft of 101
            // pixels, value 3 gives 3 * 100 / 10 = 30.
            s.arm = static_cast<SHORT>(LONGFROMMP(mp2) * (g.ShaftLength() - 1) / steps);
        } else {
            s.arm = static_cast<SHORT>(LONGFROMMP(mp2));
        }
        Invalidate(hwnd);
        // The notification carries the new arm in pixels, whichever unit the caller used.
        Notify(hwnd, SLN_CHANGE, MPFROMSHORT(s.arm));
        return MRFROMLONG(TRUE);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace pm
