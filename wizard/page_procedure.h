// The one dialog procedure behind every wizard page.
#pragma once

#include "os2_pm.h"

// What a page ends with: leave the wizard, or show the page a handler set in CurrentPage.
inline constexpr ULONG DismissToLeaveWizard = 1;
inline constexpr ULONG DismissToShowCurrentPage = 0;

MRESULT EXPENTRY WizardPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2);
