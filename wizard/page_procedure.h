// The one dialog procedure behind every wizard page.
#pragma once

#include "os2_pm.h"

// A page ends with this to leave the wizard; with 0 after a handler set CurrentPage.
inline constexpr ULONG kLeaveWizard = 1;
inline constexpr ULONG kShowCurrentPage = 0;

MRESULT EXPENTRY WizardPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2);
