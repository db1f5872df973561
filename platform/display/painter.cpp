/*
 * Draws into the framebuffer: every call maps window coordinates to the screen by adding origin_,
 * limits the work to clip_, writes framebuffer rows and records damage. Opaque rectangles go
 * through FillScreen, which fills whole row spans; single pixels for lines, focus dots and images
 * go through BlendPixel, which checks the clip per pixel, and the caller then records damage once
 * for the clipped bounding box. Bevels, arrows, check boxes and radio buttons are built from these
 * primitives and the anti-aliased shape helpers.
 */
#include "painter.h"

#include <algorithm>
#include <cstdlib>

namespace display {

namespace {
// Mixes each of the three low bytes with rounding and leaves the top byte 0: black under white at
// alpha 128 gives (255 * 128 + 127) / 255 = 128 per channel, 0x808080.
Color Blend(Color under, Color over, unsigned alpha) {
    if (alpha >= 255) return over & 0xFFFFFF;
    unsigned out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        unsigned a = (under >> shift) & 0xFF;
        unsigned b = (over >> shift) & 0xFF;
        out |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return out;
}
} // namespace

// The clip is cut to the framebuffer's bounds so row writes stay inside the buffer; an empty
// result draws nothing.
Painter::Painter(Framebuffer& fb, const Rect& clip, Point origin)
    : fb_(fb), clip_(Intersect(clip, fb.Bounds())), origin_(origin) {}

void Painter::IntersectClip(const Rect& r) {
    clip_ = Intersect(clip_, ToScreen(r));
}

// The caller must pass a rectangle already clipped; nothing here checks bounds.
void Painter::FillScreen(const Rect& s, Color c) {
    if (s.Empty()) return;
    for (int y = s.yBottom; y < s.yTop; ++y)
        std::fill(fb_.Row(y) + s.xLeft, fb_.Row(y) + s.xRight, c);
    fb_.AddDamage(s);
}

void Painter::BlendPixel(int sx, int sy, Color c, unsigned alpha) {
    // The clip test sits here because callers pass unclipped screen coordinates; alpha 0 leaves
    // the pixel untouched.
    if (!clip_.Contains({sx, sy}) || alpha == 0) return;
    Color& px = fb_.Row(sy)[sx];
    px = Blend(px, c, alpha);
}

void Painter::SetPixel(Point p, Color c) {
    FillRect({p.x, p.y, p.x + 1, p.y + 1}, c);
}

void Painter::FillRect(const Rect& r, Color c) {
    FillScreen(Intersect(ToScreen(r), clip_), c);
}

void Painter::FrameRect(const Rect& r, Color c, int width) {
    if (r.Empty() || width <= 0) return;
    // The width is capped at half of each side rounded up, so a thick frame on a small rectangle
    // fills it: r of 5 by 3 with width 4 becomes width 2.
    width = std::min({width, (r.Width() + 1) / 2, (r.Height() + 1) / 2});
    FillRect({r.xLeft, r.yBottom, r.xRight, r.yBottom + width}, c);
    FillRect({r.xLeft, r.yTop - width, r.xRight, r.yTop}, c);
    FillRect({r.xLeft, r.yBottom + width, r.xLeft + width, r.yTop - width}, c);
    FillRect({r.xRight - width, r.yBottom + width, r.xRight, r.yTop - width}, c);
}

void Painter::DrawLine(Point a, Point b, Color c) {
    // Straight lines become one-pixel rectangles that include both end points: (2,5) to (7,5)
    // fills {2,5,8,6}, six pixels.
    if (a.x == b.x || a.y == b.y) {
        FillRect({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
                  std::max(a.y, b.y) + 1},
                 c);
        return;
    }
    // Bresenham; damage once for the whole box.
    int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    for (Point p = a;;) {
        BlendPixel(p.x + origin_.x, p.y + origin_.y, c, 255);
        if (p == b) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.y += sy;
        }
    }
    Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1,
             std::max(a.y, b.y) + 1};
    fb_.AddDamage(Intersect(ToScreen(box), clip_));
}

void Painter::Bevel(const Rect& r, BevelStyle style, int width, Color light, Color dark) {
    Color topLeft = style == BevelStyle::Raised ? light : dark;
    Color bottomRight = style == BevelStyle::Raised ? dark : light;
    for (int i = 0; i < width; ++i) {
        // Ring i is r inset by i pixels; stopping at the first empty ring keeps a wide bevel
        // inside a small rectangle.
        Rect ring = r.Inset(i);
        if (ring.Empty()) break;
        // Bottom and right edges own the corners they touch, so the shadow reads continuous.
        FillRect({ring.xLeft, ring.yBottom, ring.xRight, ring.yBottom + 1}, bottomRight);
        FillRect({ring.xRight - 1, ring.yBottom + 1, ring.xRight, ring.yTop}, bottomRight);
        FillRect({ring.xLeft, ring.yTop - 1, ring.xRight - 1, ring.yTop}, topLeft);
        FillRect({ring.xLeft, ring.yBottom + 1, ring.xLeft + 1, ring.yTop - 1}, topLeft);
    }
}

void Painter::DrawFocusRect(const Rect& r, Color c) {
    if (r.Empty()) return;
    auto dot = [&](int x, int y) {
        // Dots are chosen by the parity of window coordinates, so the pattern stays fixed to the
        // window whatever its screen position.
        if (((x + y) & 1) == 0) BlendPixel(x + origin_.x, y + origin_.y, c, 255);
    };
    for (int x = r.xLeft; x < r.xRight; ++x) {
        dot(x, r.yBottom);
        dot(x, r.yTop - 1);
    }
    for (int y = r.yBottom; y < r.yTop; ++y) {
        dot(r.xLeft, y);
        dot(r.xRight - 1, y);
    }
    fb_.AddDamage(Intersect(ToScreen(r), clip_));
}

void Painter::DrawArrow(const Rect& r, ArrowDirection dir, Color c) {
    // half is a quarter of the shorter side, at least 1: for 16 by 12, half is 3, rows are 7, 5, 3
    // and 1 pixels wide, and along runs -1 to 2, shifting the triangle so its middle sits near the
    // centre.
    int half = std::max(1, std::min(r.Width(), r.Height()) / 4);
    Point ctr = r.Centre();
    // Row k of the triangle has 2*(half-k)+1 pixels; the wide base faces away from the point.
    for (int k = 0; k <= half; ++k) {
        int len = half - k;
        int along = k - half / 2;
        switch (dir) {
        case ArrowDirection::Down:
            DrawLine({ctr.x - len, ctr.y - along}, {ctr.x + len, ctr.y - along}, c);
            break;
        case ArrowDirection::Up:
            DrawLine({ctr.x - len, ctr.y + along}, {ctr.x + len, ctr.y + along}, c);
            break;
        case ArrowDirection::Left:
            DrawLine({ctr.x - along, ctr.y - len}, {ctr.x - along, ctr.y + len}, c);
            break;
        case ArrowDirection::Right:
            DrawLine({ctr.x + along, ctr.y - len}, {ctr.x + along, ctr.y + len}, c);
            break;
        }
    }
}

// Warp 4's indicators: a sunken square or circle on the dialog's grey (not a white well), and
// a bold black tick or dot; disabled ones keep their shape and grey their mark.
void Painter::DrawCheckBox(const Rect& box, bool checked, bool enabled) {
    // The outer ring uses the default bevel colours; the inner one is black on the top and left,
    // dialog grey on the bottom and right.
    FillRect(box, colors::DialogBackground);
    Bevel(box, BevelStyle::Sunken, 1);
    Bevel(box.Inset(1), BevelStyle::Sunken, 1, colors::DialogBackground, colors::Black);
    if (!checked) return;
    Color ink = enabled ? colors::WindowText : colors::DisabledText;
    Rect in = box.Inset(2);
    double w = in.Width(), h = in.Height();
    double x0 = in.xLeft, y0 = in.yBottom;
    // The tick reaches out of the box at the top right, as Warp 4 draws it.
    DrawThickLine(x0 + w * 0.15, y0 + h * 0.55, x0 + w * 0.42, y0 + h * 0.18, 2.2, ink);
    DrawThickLine(x0 + w * 0.42, y0 + h * 0.18, x0 + w * 0.98, y0 + h * 1.05, 2.2, ink);
}

void Painter::DrawRadioButton(const Rect& box, bool checked, bool enabled) {
    // The circle has the shorter side as diameter and is anchored at the box's lower left, not
    // centred in a box that is not square.
    double size = std::min(box.Width(), box.Height());
    double cx = box.xLeft + size / 2, cy = box.yBottom + size / 2, r = size / 2;
    FillDisc(cx, cy, r - 1, colors::DialogBackground);
    DrawShadedRing(cx, cy, r, 1.2, colors::ButtonDark, colors::ButtonLight);
    DrawShadedRing(cx, cy, r - 1.2, 1.0, colors::Black, colors::DialogBackground);
    // The dot's radius is a fifth of the diameter, at least 1.5 pixels: 2.4 for a 12-pixel circle.
    if (checked)
        FillDisc(cx, cy, std::max(1.5, size / 5.0),
                 enabled ? colors::WindowText : colors::DisabledText);
}

void Painter::DrawImage(const Image& img, Point p) {
    // dest has the image's own size, so the scaled overload maps pixels one to one.
    DrawImage(img, Rect{p.x, p.y, p.x + img.width, p.y + img.height});
}

void Painter::DrawImage(const Image& img, const Rect& dest) {
    // Refusing a pixel buffer shorter than width times height keeps At inside the vector.
    if (dest.Empty() || img.width <= 0 || img.height <= 0 ||
        img.pixels.size() < static_cast<std::size_t>(img.width) * img.height)
        return;
    Rect s = Intersect(ToScreen(dest), clip_);
    for (int sy = s.yBottom; sy < s.yTop; ++sy) {
        // Nearest neighbour by the offset inside dest: with an image 16 wide in a dest 32 wide,
        // offset 5 reads column 5 * 16 / 32 = 2; the product is taken in long long so it cannot
        // overflow int.
        int iy = static_cast<int>(static_cast<long long>(sy - origin_.y - dest.yBottom) *
                                  img.height / dest.Height());
        for (int sx = s.xLeft; sx < s.xRight; ++sx) {
            int ix = static_cast<int>(static_cast<long long>(sx - origin_.x - dest.xLeft) *
                                      img.width / dest.Width());
            std::uint32_t px = img.At(ix, iy);
            // The top byte is the image's alpha, so transparent pixels are skipped and opaque ones
            // replace the framebuffer pixel.
            BlendPixel(sx, sy, px & 0xFFFFFF, px >> 24);
        }
    }
    // The whole clipped destination is recorded as damage, transparent parts included.
    fb_.AddDamage(s);
}

} // namespace display
