// What several pages do alike: moving to another page, the facts Back and Next decide on, the
// release notes, and reading and setting their controls.
#pragma once

#include "os2_pm.h"
#include "page_navigation.h"
#include "wizard_page.h"

#include <atomic>
#include <string>

// Ends the page and shows another.
void ShowPage(HWND page, WizardPage next);
// Counts the pages ShowPage ended: a Next that changed nothing leaves it as it was.
extern std::atomic<unsigned> PagesShown;

// The facts Back and Next decide on, read now.
NavigationFacts CurrentFacts();

// Extracts "readme.txt" and opens it in the text viewer; the button and Next stay disabled
// until the viewer reports it closed.
void ShowReleaseNotes(HWND page);

void EnableBackAndNext(HWND page);

// Sets a control's text with the installer's variables expanded.
void SetExpandedText(HWND page, ULONG id, const char* text);

// Ticks the first of a two-button group when first is true, else the second.
void TickChoice(HWND page, bool first, ULONG secondId = ID_CHOICE_2);

bool Ticked(HWND page, ULONG id);

// The chosen installation directory, also as %USERPATH%.
void SetDestination(const std::string& directory);
