// PageLayout's arithmetic and the pages as the layout leaves them.
#include "installer_ids.h"
#include "os2_pm.h"
#include "page_layout.h"
#include "page_table.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The comma expression calls setenv during static initialisation, before any test runs, and yields
// true so it can initialise a const bool; every window this file loads is made with OS2_DISPLAY
// already set to none.
const bool noDisplay = (setenv("OS2_DISPLAY", "none", 1), true);

// Fixed inputs shared by the tests; each test copies them and changes only the fields it is about,
// so the other results stay those of the 500 x 390 page.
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

// A 100 x 275 picture makes the 500 x 390 page every screenshot shows, at 262, 189 on a
// 1024 x 768 screen (the window test clicks there).
TEST(PageLayout, SizesForThePictureAndCentresOnTheScreen) {
    // Centring traced: x = (1024 - 500) / 2 = 262 and y = (768 - 390) / 2 = 189; the expected
    // title position differs from the geometry's 126, 339 by one pixel each, as dx and shift are
    // 1.
    PagePlacement p = PlacePage(Geometry());
    EXPECT_EQ(p.height, 390);
    EXPECT_EQ(p.width, 500);
    EXPECT_EQ(p.x, 262);
    EXPECT_EQ(p.y, 189);
    EXPECT_EQ(p.titleX, 125);
    EXPECT_EQ(p.titleY, 340);
    EXPECT_EQ(p.dx, 1);
    EXPECT_EQ(p.shift, 1);
}

TEST(PageLayout, OddSizesTruncateAndATitleAtZeroDoesNotShift) {
    PageGeometry g = Geometry();
    g.screenWidth = 801; // (801 - 500) / 2 = 150.5
    // (391 - 390) / 2 = 0.5, so y truncates to 0 as well.
    g.screenHeight = 391;
    g.titleY = 0;
    PagePlacement p = PlacePage(g);
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.shift, 0);
    // A screen smaller than the page: the quotient truncates toward zero.
    g.screenWidth = 499;
    // (499 - 500) / 2 = -0.5 gives 0 and (497 - 500) / 2 = -1.5 gives -1, so a negative x is
    // returned as it is.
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
    // With dx 6 every x becomes 126 - 6 = 120; with shift 30 the stretch control grows from 80 to
    // 110, a control above it goes from 250 to 280, and the rest keep their y and height.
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
        // The last argument is the stretch control's y, 100: a control moves up only when its y is
        // above that and the page has a stretch control.
        SWP moved = MoveBodyControl(c.before, p, c.isStretch, c.hasStretch, 100);
        EXPECT_EQ(moved.x, c.x);
        EXPECT_EQ(moved.y, c.y);
        EXPECT_EQ(moved.cy, c.cy);
        EXPECT_EQ(moved.cx, c.before.cx);
    }
}

// The control that grows with a taller picture: a text or list of the page's own template,
// under its title; the Ready page has none.
TEST(PageLayout, EveryPageHasItsStretchControl) {
    const struct {
        WizardPage page;
        ULONG dialog, stretch;
    } pages[] = {
        {Welcome, DLG_WELCOME, ID_TEXT_2},
        {Licence, DLG_LICENCE, ID_LICENCE_TEXT},
        {UpdateCheck, DLG_UPDATE_CHECK, ID_TEXT_3},
        {NewerVersion, DLG_NEWER_VERSION, ID_TEXT_3},
        {DownloadSite, DLG_DOWNLOAD_SITE, ID_PAGE_TEXT},
        {InstallType, DLG_INSTALL_TYPE, ID_TEXT_2},
        {Destination, DLG_DESTINATION, ID_DIRECTORY_LIST},
        {DriverOptions, DLG_DRIVER_OPTIONS, ID_TEXT_3},
        {Ready, DLG_READY, 0},
        {Progress, DLG_PROGRESS, ID_TEXT_3},
        {Completion, DLG_COMPLETION, ID_PAGE_TEXT},
    };
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    for (const auto& c : pages) {
        SCOPED_TRACE(c.dialog);
        EXPECT_EQ(StretchControlOf(c.page), c.stretch);
        if (!c.stretch) continue;
        HWND page =
            WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, c.dialog, nullptr);
        ASSERT_NE(page, NULLHANDLE);
        SWP title{}, stretch{};
        EXPECT_TRUE(WinQueryWindowPos(WinWindowFromID(page, ID_PAGE_TITLE), &title));
        EXPECT_TRUE(WinQueryWindowPos(WinWindowFromID(page, c.stretch), &stretch));
        // PM's y grows upwards, so the stretch control's top edge must lie below the title's top
        // edge.
        EXPECT_LT(stretch.y + stretch.cy, title.y + title.cy);
        WinDestroyWindow(page);
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
