// PageLayout: sizes every page for the header's side picture, centres the first on the screen
// (later pages take the place of the page before), then moves the body controls so they keep
// their distance to the title.
#pragma once

#include "os2_pm.h"
#include "wizard_page.h"

struct PageGeometry {
    // Read from the page as the template created it.
    LONG titleX = 0, titleY = 0, titleWidth = 0;
    LONG titleBarHeight = 0;
    LONG separatorY = 0;
    // From the installer header and the screen.
    LONG pictureWidth = 0, pictureHeight = 0;
    LONG screenWidth = 0, screenHeight = 0;
    // Where the page before stood: the next page takes its place, so a wizard the person
    // moved stays where they put it. Without one the page is centred.
    bool hasKeptPosition = false;
    LONG keptX = 0, keptY = 0;
};

struct PagePlacement {
    LONG x = 0, y = 0, width = 0, height = 0; // the window
    LONG titleX = 0, titleY = 0;              // the title's new place, 20 pixels high
    LONG dx = 0;                              // body controls move left by this much
    LONG shift = 0;                           // and up (or the stretch control taller) by this
};

PagePlacement PlacePage(const PageGeometry& g);

// Where a body control goes: moved left by dx; the stretch control grows by shift, controls
// above it move up by shift, the others keep their y.
SWP MoveBodyControl(SWP control, const PagePlacement& placement, bool isStretch, bool hasStretch,
                    LONG stretchY);

// Applies the layout to a page just created from its template.
void PageLayout(HWND page, WizardPage which);

// Notes where a page that is about to go stood, for the next page.
void RememberPagePosition(HWND page);
