/*
 * Tests Painter on a 200x100 framebuffer filled with the dialog background: bevels, check and
 * radio indicators, an anti-aliased disc, bitmap text, aligned and word-broken text boxes,
 * mnemonic underlines and alpha-blended images. Most checks count "ink", meaning pixels that
 * differ from the background, both inside a rectangle and across the whole screen, so anything
 * drawn outside its box shows up. The y axis grows upward, with yBottom the lower edge and yTop
 * exclusive. Text tests that need the 9.WarpSans face are skipped when it is not loaded.
 */
#include "display/painter.h"
#include "display/text_layout.h"

#include <gtest/gtest.h>

using namespace display;

namespace {

constexpr Color Bg = colors::DialogBackground;

struct PainterTest : ::testing::Test {
    Framebuffer fb{200, 100, Bg};
    // The clip is the whole screen and the origin is (0,0), so window and screen coordinates are
    // the same in these tests.
    Painter p{fb, fb.Bounds(), {0, 0}};

    // Counts pixels inside r (screen coordinates) that are not the background.
    int Ink(const Rect& r) const {
        // The rectangle is half-open: rows yBottom to yTop-1 and columns xLeft to xRight-1 are
        // counted.
        int n = 0;
        for (int y = r.yBottom; y < r.yTop; ++y)
            for (int x = r.xLeft; x < r.xRight; ++x)
                n += fb.Pixel(x, y) != Bg;
        return n;
    }
};

TEST_F(PainterTest, RaisedAndSunkenBevelsLightTheOppositeEdges) {
    struct Case {
        BevelStyle style;
        Color topLeft, bottomRight;
    };
    for (Case c : {Case{BevelStyle::Raised, colors::ButtonLight, colors::ButtonDark},
                   Case{BevelStyle::Sunken, colors::ButtonDark, colors::ButtonLight}}) {
        p.FillRect(fb.Bounds(), Bg);
        // A width-2 bevel on 10..50 x 10..30 has rings at y 29 and 28 on top, y 10 and 11 on the
        // bottom, x 10 and 11 on the left, and x 49 and 48 on the right.
        p.Bevel({10, 10, 50, 30}, c.style, 2);
        for (int ring = 0; ring < 2; ++ring) {
            EXPECT_EQ(fb.Pixel(30, 29 - ring), c.topLeft);     // top edge
            EXPECT_EQ(fb.Pixel(10 + ring, 20), c.topLeft);     // left edge
            EXPECT_EQ(fb.Pixel(30, 10 + ring), c.bottomRight); // bottom edge
            EXPECT_EQ(fb.Pixel(49 - ring, 20), c.bottomRight); // right edge
        }
        // Corner (49,10) lies on both the bottom and the right edge, and it must take the shadow
        // colour.
        EXPECT_EQ(fb.Pixel(49, 10), c.bottomRight); // the lower right corner is shadow
        EXPECT_EQ(fb.Pixel(30, 20), Bg);            // inside untouched
        EXPECT_EQ(fb.Pixel(30, 30), Bg);            // nothing outside
        EXPECT_EQ(fb.Pixel(50, 20), Bg);
    }
}

TEST_F(PainterTest, IndicatorsShowTheirMarkOnlyWhenChecked) {
    auto blackInside = [&](const Rect& r) {
        int n = 0;
        for (int y = r.yBottom; y < r.yTop; ++y)
            for (int x = r.xLeft; x < r.xRight; ++x)
                n += fb.Pixel(x, y) == colors::Black;
        return n;
    };
    for (bool radio : {false, true}) {
        for (bool checked : {false, true}) {
            SCOPED_TRACE(testing::Message() << "radio " << radio << " checked " << checked);
            p.FillRect(fb.Bounds(), Bg);
            Rect box{20, 20, 33, 33};
            if (radio)
                p.DrawRadioButton(box, checked, true);
            else
                p.DrawCheckBox(box, checked, true);
            // Inset(2) of 20..33 leaves 22..31. Black must appear there only when the indicator is
            // checked.
            EXPECT_EQ(blackInside(box.Inset(2)) > 0, checked);
            // The rim is drawn; inside, Warp 4 keeps the dialog's grey.
            EXPECT_NE(fb.Pixel(box.xLeft, box.yBottom + box.Height() / 2), Bg);
            EXPECT_EQ(fb.Pixel(box.xLeft + 3, box.yBottom + 3), Bg);
            // Equal ink on the whole screen and in the box means that nothing was drawn outside
            // the box.
            EXPECT_EQ(Ink({0, 0, 200, 100}), Ink(box)); // nothing outside
        }
    }
}

TEST_F(PainterTest, DiscEdgesAreBlendedAndItsAreaIsRight) {
    p.FillRect(fb.Bounds(), colors::White);
    // A radius-10 disc covers 100π, about 314 pixels. Coverage adds each pixel's darkness from its
    // low byte, so edge pixels count fractionally, within 6 of that area.
    p.FillDisc(50.0, 50.0, 10.0, colors::Black);
    int partial = 0;
    double coverage = 0;
    for (int y = 35; y < 66; ++y)
        for (int x = 35; x < 66; ++x) {
            Color c = fb.Pixel(x, y);
            coverage += 1.0 - (c & 0xFF) / 255.0;
            partial += c != colors::Black && c != colors::White;
        }
    EXPECT_EQ(fb.Pixel(50, 50), colors::Black);
    // (61,50) is 11 pixels from the centre, outside the radius, so it stays white.
    EXPECT_EQ(fb.Pixel(61, 50), colors::White);
    EXPECT_GT(partial, 20) << "a smooth edge, not a jagged one";
    EXPECT_NEAR(coverage, 3.14159 * 100, 6.0);
}

TEST_F(PainterTest, TextInksInsideItsBoxOnly) {
    const Font& font = GetFont("9.WarpSans");
    if (!font.Loaded()) GTEST_SKIP() << "fonts-wine is not installed";
    // The point is the baseline: ink lies from Descent below it to Ascent above, across the
    // returned advance.
    int width = p.DrawText(font, {20, 40}, "Next", colors::Black);
    EXPECT_EQ(width, font.TextWidth("Next"));
    Rect box{20, 40 - font.Descent(), 20 + width, 40 + font.Ascent()};
    EXPECT_GT(Ink(box), 10);
    EXPECT_EQ(Ink(fb.Bounds()), Ink(box));
    // Monochrome rendering: only the text colour and the background appear.
    for (int y = box.yBottom; y < box.yTop; ++y)
        for (int x = box.xLeft; x < box.xRight; ++x)
            ASSERT_TRUE(fb.Pixel(x, y) == Bg || fb.Pixel(x, y) == colors::Black);
}

TEST_F(PainterTest, LineDrawingCharactersJoinAcrossCells) {
    const Font& font = GetFont("9.WarpSans");
    if (!font.Loaded()) GTEST_SKIP() << "fonts-wine is not installed";
    // Code page 850's horizontal and vertical lines (0xC4, 0xB3) are not in the face.
    int adv = p.DrawText(font, {10, 50}, "\xC4\xC4\xC4", colors::Black);
    ASSERT_GT(adv, 0);
    int row = -1;
    for (int y = 30; y < 70 && row < 0; ++y)
        if (fb.Pixel(10, y) == colors::Black) row = y;
    ASSERT_GE(row, 0);
    // Every pixel across the whole advance must be black on that row, so the substitute bars meet
    // at the cell edges with no gap.
    for (int x = 10; x < 10 + adv; ++x)
        EXPECT_EQ(fb.Pixel(x, row), colors::Black) << x;
    p.DrawText(font, {100, 50}, "\xB3", colors::Black);
    // A second bar is placed one line height lower. The column check below runs from that bar's
    // descent to the upper bar's ascent, so the two must join.
    p.DrawText(font, {100, 50 - font.LineHeight()}, "\xB3", colors::Black);
    int col = -1;
    for (int x = 100; x < 120 && col < 0; ++x)
        if (fb.Pixel(x, 50) == colors::Black) col = x;
    ASSERT_GE(col, 0);
    for (int y = 50 - font.LineHeight() - font.Descent(); y < 50 + font.Ascent(); ++y)
        EXPECT_EQ(fb.Pixel(col, y), colors::Black) << y;
}

TEST_F(PainterTest, TextBoxAlignsAndReportsWhatItConsumed) {
    const Font& font = GetFont("9.WarpSans");
    if (!font.Loaded()) GTEST_SKIP() << "fonts-wine is not installed";
    const int lh = font.LineHeight();
    int w = font.TextWidth("OK");
    struct Case {
        unsigned flags;
        Rect expectInk;   // where all ink must be
        Rect expectEmpty; // a part of the box that must stay clean
    };
    // The box is three lines tall with its centre at x 60. The centred case allows one pixel
    // either side for rounding an odd width.
    Rect box{10, 10, 110, 10 + 3 * lh};
    const Case cases[] = {
        {TextLeft | TextTop, {10, box.yTop - lh, 10 + w, box.yTop}, {60, 10, 110, box.yTop}},
        {TextRight | TextBottom, {110 - w, 10, 110, 10 + lh}, {10, 10, 60, box.yTop}},
        {TextCentre | TextVCentre,
         {60 - w / 2 - 1, 10 + lh, 60 + w / 2 + 1, 10 + 2 * lh},
         {10, 10, 50, box.yTop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        p.FillRect(fb.Bounds(), Bg);
        // The return value is the number of bytes consumed, here both bytes of "OK".
        EXPECT_EQ(p.DrawTextBox(font, box, "OK", colors::Black, c.flags), 2);
        EXPECT_GT(Ink(c.expectInk), 0);
        EXPECT_EQ(Ink(c.expectInk), Ink(fb.Bounds()));
        EXPECT_EQ(Ink(c.expectEmpty), 0);
    }
}

TEST_F(PainterTest, WordBreakFillsTheBoxAndReturnsWhereTheRestStarts) {
    const Font& font = GetFont("9.WarpSans");
    if (!font.Loaded()) GTEST_SKIP() << "fonts-wine is not installed";
    const int lh = font.LineHeight();
    std::string_view text = "alpha beta gamma delta";
    // The extra pixel lets "alpha beta" just fill line one. "gamma" goes on line two, and "delta"
    // no longer fits in the two-line box.
    int lineWidth = font.TextWidth("alpha beta") + 1; // "gamma" does not fit after it
    Rect box{0, 0, lineWidth, 2 * lh};
    int used = p.DrawTextBox(font, box, text, colors::Black, TextWordBreak);
    EXPECT_EQ(text.substr(static_cast<std::size_t>(used)), "delta");
    EXPECT_GT(Ink({0, lh, lineWidth, 2 * lh}), 0);
    EXPECT_GT(Ink({0, 0, lineWidth, lh}), 0);
    // Without word break only the first line is drawn, up to its line break.
    EXPECT_EQ(p.DrawTextBox(font, {0, 50, 200, 100}, "one\r\ntwo", 0, TextLeft), 5);
}

TEST(TextLayout, BreaksAtSpacesNewlinesAndCutsLongWords) {
    const Font& font = GetFont("9.WarpSans");
    int cw = font.CharWidth('x');
    ASSERT_GT(cw, 0);
    struct Case {
        std::string_view text;
        int widthChars;
        std::vector<std::string_view> lines;
    };
    const Case cases[] = {
        {"xx xx xx", 5, {"xx xx", "xx"}},
        {"xx\nxx   xx", 20, {"xx", "xx   xx"}},
        {"xxxxxxxx", 3, {"xxx", "xxx", "xx"}},
        {"xx\r\n\r\nxx", 20, {"xx", "", "xx"}},
        {"", 5, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // widthChars times the width of 'x' gives room for exactly that many x's, so "xxxxxxxx" at
        // 3 is cut 3, 3, 2. Empty text still yields one empty line, and the last line's next must
        // reach the text's end.
        auto lines = LayoutText(font, c.text, c.widthChars * cw, true, false);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(c.text.substr(lines[i].start, lines[i].length), c.lines[i]);
        EXPECT_EQ(lines.back().next, c.text.size());
    }
    // A mnemonic marker takes no room.
    EXPECT_EQ(VisibleTextWidth(font, "~Next", true), font.TextWidth("Next"));
}

TEST_F(PainterTest, MnemonicUnderlinesOneCharacter) {
    const Font& font = GetFont("9.WarpSans");
    if (!font.Loaded()) GTEST_SKIP() << "fonts-wine is not installed";
    p.DrawTextBox(font, {0, 0, 200, 20}, "N~ext", colors::Black, TextMnemonic | TextBottom);
    // With TextBottom in a box starting at y 0, the baseline is LineHeight minus Ascent, and the
    // underline lies on the row just below it.
    int baseline = font.LineHeight() - font.Ascent();
    int n = font.CharWidth('N'), e = font.CharWidth('e');
    // The row below the baseline is solid under 'e' and free under 'N'.
    for (int x = n; x < n + e; ++x)
        EXPECT_EQ(fb.Pixel(x, baseline - 1), colors::Black) << x;
    // The mnemonic marker takes no room, so 'e' starts at 'N''s width and nothing under 'N' is
    // underlined.
    EXPECT_EQ(Ink({0, baseline - 1, n, baseline}), 0);
}

TEST_F(PainterTest, ImagesBlendAlphaAndStretch) {
    // Pixels are ARGB. Alpha 0 leaves the background untouched, while alpha 0xFF replaces it.
    Image img{2, 1, {0xFFFF0000, 0x00000000}}; // opaque red, fully transparent
    p.DrawImage(img, Point{5, 5});
    EXPECT_EQ(fb.Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(fb.Pixel(6, 5), Bg);
    // Stretched to 4x2, each source pixel covers 2x2, so (21,21) is red and (22,20) comes from the
    // transparent pixel.
    p.DrawImage(img, Rect{20, 20, 24, 22});
    EXPECT_EQ(fb.Pixel(21, 21), 0xFF0000u);
    EXPECT_EQ(fb.Pixel(22, 20), Bg);
    Image half{1, 1, {0x80FFFFFF}};
    p.DrawImage(half, Point{0, 0});
    // Half-alpha white over the background averages the low bytes. The expected value takes the
    // background's low byte as 0xCC.
    EXPECT_NEAR(static_cast<int>(fb.Pixel(0, 0) & 0xFF), (0xCC + 0xFF) / 2, 1);
}

} // namespace
