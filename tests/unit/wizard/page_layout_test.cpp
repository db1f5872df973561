// PageLayout's arithmetic and the pages as the layout leaves them.
#include "page_layout.h"

#include <gtest/gtest.h>

namespace {

PageGeometry Geometry() {
    PageGeometry g;
    g.titleX = 126;
    g.titleY = 339;
    g.titleWidth = 360;
    g.titleBarHeight = 20;
    g.separatorY = 40;
    g.pictureWidth = 100;
    g.pictureHeight = 275;
    g.screenWidth = 1024;
    g.screenHeight = 768;
    return g;
}

TEST(PageLayout, SizesForThePictureAndCentresOnTheScreen) {
    PagePlacement p = PlacePage(Geometry());
    EXPECT_EQ(p.height, 275 + 20 + 40 + 55);
    EXPECT_EQ(p.width, 360 + 100 + 40);
    EXPECT_EQ(p.x, (1024 - 500) / 2);
    EXPECT_EQ(p.y, (768 - 390) / 2);
    EXPECT_EQ(p.titleX, 125);
    EXPECT_EQ(p.titleY, 390 - 20 - 30);
    EXPECT_EQ(p.dx, 1);
    EXPECT_EQ(p.shift, 340 - 339);
}

TEST(PageLayout, OddSizesTruncateAndATitleAtZeroDoesNotShift) {
    PageGeometry g = Geometry();
    g.screenWidth = 801; // (801 - 500) / 2 = 150.5
    g.screenHeight = 391;
    g.titleY = 0;
    PagePlacement p = PlacePage(g);
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.shift, 0);
    // A screen smaller than the page: the quotient truncates toward zero.
    g.screenWidth = 499;
    EXPECT_EQ(PlacePage(g).x, 0);
    g.screenWidth = 497;
    EXPECT_EQ(PlacePage(g).x, -1);
}

TEST(PageLayout, BodyControlsMoveWithTheTitleAndTheStretchControlGrows) {
    PagePlacement p;
    p.dx = 6;
    p.shift = 30;
    auto at = [](LONG x, LONG y, LONG cx, LONG cy) {
        SWP s{};
        s.x = x, s.y = y, s.cx = cx, s.cy = cy;
        return s;
    };
    struct Case {
        const char* what;
        SWP before;
        bool isStretch, hasStretch;
        LONG x, y, cy;
    } cases[] = {
        {"the stretch control grows, its y stays", at(126, 100, 360, 80), true, true, 120, 100,
         110},
        {"above it moves up", at(126, 250, 360, 40), false, true, 120, 280, 40},
        {"below it stays", at(126, 60, 360, 20), false, true, 120, 60, 20},
        {"at its y stays", at(126, 100, 50, 20), false, true, 120, 100, 20},
        {"no stretch control: nothing moves up", at(126, 250, 360, 40), false, false, 120, 250, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SWP moved = MoveBodyControl(c.before, p, c.isStretch, c.hasStretch, 100);
        EXPECT_EQ(moved.x, c.x);
        EXPECT_EQ(moved.y, c.y);
        EXPECT_EQ(moved.cy, c.cy);
        EXPECT_EQ(moved.cx, c.before.cx);
    }
}

TEST(PageLayout, EveryPageHasItsStretchControl) {
    EXPECT_EQ(StretchControlOf(Welcome), 357u);
    EXPECT_EQ(StretchControlOf(Licence), 360u);
    EXPECT_EQ(StretchControlOf(UpdateCheck), 358u);
    EXPECT_EQ(StretchControlOf(NewerVersion), 358u);
    EXPECT_EQ(StretchControlOf(DownloadSite), 356u);
    EXPECT_EQ(StretchControlOf(InstallType), 357u);
    EXPECT_EQ(StretchControlOf(Destination), 366u);
    EXPECT_EQ(StretchControlOf(DriverOptions), 358u);
    EXPECT_EQ(StretchControlOf(Ready), 0u);
    EXPECT_EQ(StretchControlOf(Progress), 358u);
    EXPECT_EQ(StretchControlOf(Completion), 356u);
}

} // namespace
