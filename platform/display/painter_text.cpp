// The Painter's text calls: glyph blitting and laying text out in a box.
#include "painter.h"
#include "text_layout.h"

#include <algorithm>

namespace display {

int Painter::DrawText(const Font& font, Point baseline, std::string_view text, Color c) {
    // Calls DrawTextLine with no flags set.
    return DrawTextLine(font, baseline, text, c, 0);
}

// Returns how far the pen moved, which is the sum of the drawn glyphs' advances.
int Painter::DrawTextLine(const Font& font, Point baseline, std::string_view text, Color c,
                          unsigned flags) {
    bool mnemonic = flags & TextMnemonic;
    bool halftone = flags & TextHalftone;
    int pen = baseline.x;
    Rect touched;
    bool underlineNext = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto ch = static_cast<std::uint8_t>(text[i]);
        // With mnemonics on, a '~' is not drawn and underlines the next character. A '~' straight
        // after it is drawn itself, so "~~" shows one underlined tilde.
        if (mnemonic && ch == '~' && !underlineNext) {
            underlineNext = true;
            continue;
        }
        const Glyph& g = font.GlyphFor(ch);
        // Glyph rows run top down from bearingY - 1 above the baseline.
        int left = pen + g.bearingX + origin_.x;
        // This is the screen row of the glyph's top; later rows go downward as sy decreases.
        int top = baseline.y + g.bearingY - 1 + origin_.y;
        for (int row = 0; row < g.height; ++row) {
            int sy = top - row;
            if (sy < clip_.yBottom || sy >= clip_.yTop) continue;
            for (int col = 0; col < g.width; ++col) {
                int sx = left + col;
                // Halftone skips every pixel where sx+sy is odd, which leaves a checkerboard.
                if (halftone && ((sx + sy) & 1)) continue;
                BlendPixel(sx, sy, c, g.coverage[static_cast<std::size_t>(row) * g.width + col]);
            }
        }
        touched = Union(touched, Rect{left, top - g.height + 1, left + g.width, top + 1});
        if (underlineNext || (flags & TextUnderscore)) {
            // The underline is one pixel row just under the baseline and spans the glyph's
            // advance.
            Rect u{pen, baseline.y - 1, pen + g.advance, baseline.y};
            FillScreen(Intersect(ToScreen(u), clip_), c);
            underlineNext = false;
        }
        pen += g.advance;
    }
    fb_.AddDamage(Intersect(touched, clip_));
    return pen - baseline.x;
}

// Returns the next offset of the last laid-out line, or 0 when there are no lines.
int Painter::DrawTextBox(const Font& font, const Rect& r, std::string_view text, Color fg,
                         unsigned flags, Color bg) {
    if (flags & TextEraseRect) FillRect(r, bg);
    bool wordBreak = flags & TextWordBreak;
    int lineHeight = std::max(1, font.LineHeight());
    // At least one line, even in a box too low for it (it is then clipped).
    std::size_t fit =
        wordBreak ? static_cast<std::size_t>(std::max(1, r.Height() / lineHeight)) : 1;
    auto lines = LayoutText(font, text, r.Width(), wordBreak, flags & TextMnemonic, fit);
    int blockHeight = static_cast<int>(lines.size()) * lineHeight;
    int blockTop = r.yTop;
    // For the centre case, with yBottom 0, height 40 and a block of 28, blockTop is (40+28+1)/2 =
    // 34. That leaves 6 pixels above and 6 below.
    if (flags & TextBottom)
        blockTop = r.yBottom + blockHeight;
    else if (flags & TextVCentre)
        blockTop = r.yBottom + (r.Height() + blockHeight + 1) / 2;

    Rect savedClip = clip_;
    // Text is clipped to the box. clip_ is restored after the loop, and there is no return in
    // between that would skip the restore.
    clip_ = Intersect(clip_, ToScreen(r));
    int baselineY = blockTop - font.Ascent();
    for (const TextLine& line : lines) {
        int x = r.xLeft;
        if (flags & TextRight)
            x = r.xRight - line.width;
        else if (flags & TextCentre)
            x = r.xLeft + (r.Width() - line.width) / 2;
        // The same flags reach each line, so mnemonic, halftone and underscore apply per line.
        DrawTextLine(font, {x, baselineY}, text.substr(line.start, line.length), fg, flags);
        baselineY -= lineHeight;
    }
    clip_ = savedClip;
    return lines.empty() ? 0 : static_cast<int>(lines.back().next);
}

TextExtent Painter::MeasureText(const Font& font, std::string_view text, unsigned flags,
                                int width) {
    // A width of zero or less means no wrapping. The height is the number of lines times
    // LineHeight, unclamped, unlike DrawTextBox.
    bool wrap = width > 0;
    auto lines = LayoutText(font, text, wrap ? width : 0, wrap, flags & TextMnemonic);
    TextExtent e;
    for (const TextLine& line : lines)
        e.width = std::max(e.width, line.width);
    e.height = static_cast<int>(lines.size()) * font.LineHeight();
    return e;
}

} // namespace display
