/*
 * Sizes and places each wizard page for the installer header's picture and moves its controls to
 * match. PageLayout reads the template's title and separator positions and the screen metrics into
 * a PageGeometry. PlacePage turns that into a PagePlacement, and MoveBodyControl applies its
 * offsets to each body control in turn. RememberPagePosition runs as a page is destroyed and
 * stores the page's place in this file's atomics. The next PageLayout reads them, so the next page
 * opens where the last one stood.
 */
#include "page_layout.h"

#include "page_table.h"

#include "startup_state.h"

#include <atomic>

namespace {

// Body controls and the Back and Next buttons; "Exit Installation" and the picture stay put.
constexpr ULONG kFirstBodyId = 355;
constexpr ULONG kLastBodyId = 373;
// Every page's title gets this height, whatever height its template gave it.
constexpr LONG kTitleHeight = 20;

// The place of the page shown last; pages are shown one at a time, on the main thread.
std::atomic<bool> HasKeptPosition{false};
std::atomic<LONG> KeptX{0};
std::atomic<LONG> KeptY{0};

SWP PositionOf(HWND control) {
    SWP swp{};
    WinQueryWindowPos(control, &swp);
    return swp;
}

} // namespace

// Worked example: a picture 150 wide and 200 high, a title bar of 20, the separator at y 30 and a
// title 300 wide give a 490 by 305 window, centred on a 1024 by 768 screen at 267, 231. The title
// goes to 175, 255. A template title at 10, 150 then gives dx -165 and shift 105. A template title
// at y 0 gives no shift at all.
PagePlacement PlacePage(const PageGeometry& g) {
    PagePlacement p;
    p.height = g.pictureHeight + g.titleBarHeight + g.separatorY + 55;
    p.width = g.titleWidth + g.pictureWidth + 40;
    p.x = g.hasKeptPosition ? g.keptX : (g.screenWidth - p.width) / 2;
    p.y = g.hasKeptPosition ? g.keptY : (g.screenHeight - p.height) / 2;
    p.titleX = g.pictureWidth + 25;
    p.titleY = p.height - g.titleBarHeight - 30;
    p.dx = g.titleX - p.titleX;
    p.shift = g.titleY == 0 ? 0 : p.titleY - g.titleY;
    return p;
}

// Without a stretch control no control moves vertically, only sideways. With one, controls whose y
// is equal to or below stretchY keep their y. A negative dx moves the control right.
SWP MoveBodyControl(SWP control, const PagePlacement& placement, bool isStretch, bool hasStretch,
                    LONG stretchY) {
    control.x -= placement.dx;
    if (isStretch)
        control.cy += placement.shift;
    else if (hasStretch && control.y > stretchY)
        control.y += placement.shift;
    return control;
}

void PageLayout(HWND page, WizardPage which) {
    HWND title = WinWindowFromID(page, ID_PAGE_TITLE);
    HWND separator = WinWindowFromID(page, ID_SEPARATOR);
    SWP titleSwp = PositionOf(title);
    SWP separatorSwp = PositionOf(separator);

    PageGeometry g;
    g.titleX = titleSwp.x;
    g.titleY = titleSwp.y;
    g.titleWidth = titleSwp.cx;
    g.titleBarHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    g.separatorY = separatorSwp.y;
    g.pictureWidth = installerHeader.PictureWidth;
    g.pictureHeight = installerHeader.PictureHeight;
    g.screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    g.screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    g.hasKeptPosition = HasKeptPosition.load();
    g.keptX = KeptX.load();
    g.keptY = KeptY.load();
    PagePlacement p = PlacePage(g);

    WinSetWindowPos(page, HWND_TOP, p.x, p.y, p.width, p.height,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    WinSetWindowPos(separator, NULLHANDLE, 10, separatorSwp.y, p.width - 20, separatorSwp.cy,
                    SWP_SIZE | SWP_MOVE);
    WinSetWindowPos(title, NULLHANDLE, p.titleX, p.titleY, titleSwp.cx, kTitleHeight,
                    SWP_SIZE | SWP_MOVE);

    ULONG stretchId = StretchControlOf(which);
    HWND stretch = stretchId ? WinWindowFromID(page, stretchId) : NULLHANDLE;
    // The stretch control's template y is read once, before the loop, and splits the controls that
    // move up from those that stay.
    LONG stretchY = stretch ? PositionOf(stretch).y : 0;
    for (ULONG id = kFirstBodyId; id <= kLastBodyId; ++id) {
        HWND control = WinWindowFromID(page, id);
        if (!control) continue;
        SWP moved = MoveBodyControl(PositionOf(control), p, control == stretch,
                                    stretch != NULLHANDLE, stretchY);
        WinSetWindowPos(control, NULLHANDLE, moved.x, moved.y, moved.cx, moved.cy,
                        SWP_SIZE | SWP_MOVE);
    }
}

void RememberPagePosition(HWND page) {
    SWP swp{};
    // If the query fails, the place noted for an earlier page is kept.
    if (!WinQueryWindowPos(page, &swp)) return;
    KeptX = swp.x;
    KeptY = swp.y;
    HasKeptPosition = true;
}
