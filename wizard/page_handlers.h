// What each page does when it opens and when Next is pressed; called by the page procedure.
#pragma once

#include "os2_pm.h"
#include "page_navigation.h"
#include "wizard_page.h"

#include <atomic>

// The page-specific part of opening a page, after the common steps. Returns the control that
// should have the focus (0: leave it where the dialog put it).
HWND InitialisePage(HWND page, WizardPage which);

// Next on a page: stores the page's choices and either moves on (sets CurrentPage, dismisses
// the page) or stays.
void NextPressed(HWND page, WizardPage which);

// Ends the page and shows another.
void ShowPage(HWND page, WizardPage next);

// The facts Back and Next decide on, read now.
NavigationFacts CurrentFacts();

// From Next on UpdateCheck that starts a check until the page has handled the check's end:
// the UpdateCheck page then shows its waiting state.
extern std::atomic<bool> AwaitingUpdateCheck;

// Extracts "readme.txt" and opens it in the text viewer; the button and Next stay disabled
// until the viewer reports it closed.
void ShowReleaseNotes(HWND page);
