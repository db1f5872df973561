#include "box_glyphs.h"

#include <array>

namespace display {

namespace {

// Arms of a line-drawing character: 0 none, 1 single, 2 double.
struct Arms {
    std::uint8_t cp850;
    int up, down, left, right;
};

constexpr std::array<Arms, 22> LineChars = {{
    {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0},
    {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1},
    {0xC1, 1, 0, 1, 1}, {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1},
    {0xC5, 1, 1, 1, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2},
    {0xCB, 0, 2, 2, 2}, {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2},
    {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
}};

class Cell {
public:
    Cell(int w, int h) : w_(w), h_(h), ink_(static_cast<std::size_t>(w) * h, 0) {}
    void Set(int x, int y) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) ink_[static_cast<std::size_t>(y) * w_ + x] = 255;
    }
    void HLine(int y, int x0, int x1) {
        for (int x = x0; x <= x1; ++x)
            Set(x, y);
    }
    void VLine(int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            Set(x, y);
    }
    std::vector<std::uint8_t> Take() { return std::move(ink_); }

private:
    int w_, h_;
    std::vector<std::uint8_t> ink_;
};

void DrawLines(Cell& c, const Arms& a, int w, int h) {
    int cx = w / 2, cy = h / 2; // rows count from the top here
    if (a.up == 1 || a.down == 1 || a.left == 1 || a.right == 1) {
        if (a.up) c.VLine(cx, 0, cy);
        if (a.down) c.VLine(cx, cy, h - 1);
        if (a.left) c.HLine(cy, 0, cx);
        if (a.right) c.HLine(cy, cx, w - 1);
        return;
    }
    // Double lines: two tracks per arm outside the 3x3 centre; inside it, the corners always
    // carry ink and a side's middle does where no arm leaves through that side but the
    // crossing direction has one. That joins corners, tees and crossings alike.
    if (a.up) {
        c.VLine(cx - 1, 0, cy - 2);
        c.VLine(cx + 1, 0, cy - 2);
    }
    if (a.down) {
        c.VLine(cx - 1, cy + 2, h - 1);
        c.VLine(cx + 1, cy + 2, h - 1);
    }
    if (a.left) {
        c.HLine(cy - 1, 0, cx - 2);
        c.HLine(cy + 1, 0, cx - 2);
    }
    if (a.right) {
        c.HLine(cy - 1, cx + 2, w - 1);
        c.HLine(cy + 1, cx + 2, w - 1);
    }
    for (int dy : {-1, 1})
        for (int dx : {-1, 1})
            c.Set(cx + dx, cy + dy);
    bool vertical = a.up || a.down, horizontal = a.left || a.right;
    if (!a.up && horizontal) c.Set(cx, cy - 1);
    if (!a.down && horizontal) c.Set(cx, cy + 1);
    if (!a.left && vertical) c.Set(cx - 1, cy);
    if (!a.right && vertical) c.Set(cx + 1, cy);
}

} // namespace

std::optional<Glyph> BoxGlyph(std::uint8_t ch, int cellWidth, int ascent, int descent) {
    int w = cellWidth | 1; // odd, so that lines sit in the middle
    int h = ascent + descent;
    if (w < 5 || h < 5) return std::nullopt;
    Cell c(w, h);
    const Arms* arms = nullptr;
    for (const Arms& a : LineChars)
        if (a.cp850 == ch) arms = &a;
    if (arms) {
        DrawLines(c, *arms, w, h);
    } else {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                bool ink = false;
                switch (ch) {
                case 0xB0: // light shade
                    ink = (x + 2 * y) % 4 == 0;
                    break;
                case 0xB1: // medium shade
                    ink = (x + y) % 2 == 0;
                    break;
                case 0xB2: // dark shade
                    ink = (x + 2 * y) % 4 != 0;
                    break;
                case 0xDB: // full block
                    ink = true;
                    break;
                case 0xDC: // lower half block
                    ink = y >= h / 2;
                    break;
                case 0xDF: // upper half block
                    ink = y < h / 2;
                    break;
                case 0xFE: // black square, about the size of a capital
                    ink = x >= 1 && x < w - 1 && y >= ascent - (w - 2) && y < ascent;
                    break;
                case 0xF2: // double low line
                    ink = y == h - 1 || y == h - 3;
                    break;
                default:
                    return std::nullopt;
                }
                if (ink) c.Set(x, y);
            }
        }
    }
    Glyph g;
    g.width = w;
    g.height = h;
    g.bearingX = 0;
    g.bearingY = ascent;
    g.advance = w;
    g.coverage = c.Take();
    return g;
}

} // namespace display
