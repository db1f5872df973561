// Every page of the wizard in one table: its template, the control that grows with the layout,
// and what it does when it opens, on Next and on Back. The page procedure, the layout and the
// page loop read a page's behaviour from here only.
#pragma once

#include "os2_pm.h"
#include "page_navigation.h"
#include "wizard_page.h"

#include <optional>

struct PageBehaviour {
    // The dialog template the page is created from (TemplateOf the page): the key the page is
    // found by.
    ULONG templateId;
    // The control that takes up the room the layout adds to the page, 0 for none.
    ULONG stretchControl;
    // The page-specific part of opening the page, after the common steps. Returns the control
    // that should have the focus (0: leave it where the dialog put it).
    HWND (*open)(HWND page);
    // Next: stores the page's choices and either moves on (sets CurrentPage, dismisses the page)
    // or stays.
    void (*next)(HWND page);
    // The page Back shows; nullptr where Back stays disabled.
    std::optional<WizardPage> (*back)(const NavigationFacts& facts);
    // WM_CONTROL from the page's own controls; nullptr where the page ignores them.
    void (*control)(HWND page, USHORT id, USHORT notification, MPARAM mp2);
    // Whether the page is waiting for another thread's work (the pointer shows the clock);
    // nullptr for a page that never waits.
    bool (*waits)();
};

const PageBehaviour& BehaviourOf(WizardPage page);

// The control that takes up the room the layout adds to a page, 0 for none.
ULONG StretchControlOf(WizardPage page);

// The page Back shows, or nothing where Back is disabled.
std::optional<WizardPage> BackTarget(WizardPage page, const NavigationFacts& facts);
