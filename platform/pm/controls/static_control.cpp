// Static controls: text, group frames, bitmaps, icons and plain rectangles.
#include "../resource_images.h"
#include "control_util.h"

#include "display/colors.h"

#include <cstdlib>

namespace pm {

namespace {

namespace c = display::colors;

// A bitmap or icon names its resource as "#316" (or by a plain number).
ULONG ResourceIdOf(const std::string& text, ULONG fallback) {
    // Skips a leading '#', then reads decimal digits; when none are read the fallback is returned,
    // so "#316" gives 316 and a non-numeric name gives the fallback.
    const char* s = text.c_str();
    if (*s == '#') ++s;
    char* end = nullptr;
    unsigned long v = std::strtoul(s, &end, 10);
    return end != s ? static_cast<ULONG>(v) : fallback;
}

void PaintStatic(HWND hwnd) {
    RECTL rc;
    HPS hps = WinBeginPaint(hwnd, 0, &rc);
    display::Painter* p = PainterOf(hps);
    if (!p) return;
    PaintInfo info = QueryPaintInfo(hwnd);
    display::Rect r{0, 0, static_cast<int>(info.cx), static_cast<int>(info.cy)};
    const display::Font& font = FontOf(hwnd);
    display::Color ink = info.enabled ? c::WindowText : c::DisabledText;
    // Only the low seven style bits pick the kind, with SS_AUTOSIZE masked out of them; kinds not
    // listed here paint nothing.
    switch (info.style & 0x7F & ~SS_AUTOSIZE) {
    case SS_TEXT: {
        // Disabled text is plain grey: a halftone of it would be too faint to read.
        unsigned flags = info.style & 0xFF00;
        p->FillRect(r, c::DialogBackground);
        // The style's upper byte is passed to DrawTextBox unchanged as its flags.
        p->DrawTextBox(font, r, info.text, ink, flags);
        break;
    }
    case SS_GROUPBOX: {
        // An etched frame with its title breaking the top edge; the inside stays untouched.
        int th = font.LineHeight();
        // The frame's top sits half a line below the control's top, so the title box drawn later
        // straddles it.
        display::Rect frame{r.xLeft, r.yBottom, r.xRight, r.yTop - th / 2};
        // A light frame shifted one pixel right and down, under a dark frame one pixel smaller on
        // the right and bottom, gives the etched edge.
        p->FrameRect(frame.Offset(1, -1), c::ButtonLight);
        p->FrameRect({frame.xLeft, frame.yBottom + 1, frame.xRight - 1, frame.yTop}, c::ButtonDark);
        if (!info.text.empty()) {
            // The four extra pixels, with the text centred, leave two pixels of background on each
            // side of the title; the box starts 6 pixels in from the left edge.
            int tw = font.TextWidth(info.text) + 4;
            display::Rect t{r.xLeft + 6, r.yTop - th, r.xLeft + 6 + tw, r.yTop};
            p->FillRect(t, c::DialogBackground);
            p->DrawTextBox(font, t, info.text, ink, display::TextCentre | display::TextMnemonic);
        }
        break;
    }
    case SS_BITMAP:
        // Window y runs upwards, so an origin of height minus image height puts the image's top at
        // the control's top-left; with no number in the text, the control's own id names the
        // resource.
        if (auto img = BitmapImage(ResourceIdOf(info.text, IdOf(hwnd))))
            p->DrawImage(*img, display::Point{0, r.Height() - img->height});
        break;
    case SS_ICON:
    case SS_SYSICON:
        if (auto img = PointerImage(PointerHandleBase | ResourceIdOf(info.text, IdOf(hwnd))))
            p->DrawImage(*img, display::Point{0, r.Height() - img->height});
        break;
    case SS_FGNDRECT:
        p->FillRect(r, c::ButtonDark);
        break;
    case SS_HALFTONERECT:
        p->FillRect(r, c::ButtonDark);
        // One light line along the bottom; a control under two pixels high gets none, since
        // Height/2 is then 0.
        p->FillRect({r.xLeft, r.yBottom, r.xRight, r.yBottom + std::min(1, r.Height() / 2)},
                    c::ButtonLight);
        break;
    case SS_BKGNDRECT:
        p->FillRect(r, c::DialogBackground);
        break;
    case SS_FGNDFRAME:
        p->FrameRect(r, c::ButtonDark);
        break;
    case SS_HALFTONEFRAME:
    case SS_BKGNDFRAME:
        p->FrameRect(r, c::ButtonLight);
        break;
    default:
        break;
    }
}

} // namespace

MRESULT EXPENTRY StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        PaintStatic(hwnd);
        return nullptr;
    // Button-1 presses and releases are claimed here and never reach WinDefWindowProc.
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace pm
