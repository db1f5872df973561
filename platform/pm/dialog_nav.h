// The dialog keyboard interface: Tab and Shift+Tab between tab stops, arrows within a group,
// Enter for the default button, Escape for Cancel.
#pragma once

#include "os2_pm.h"

#include <vector>

namespace pm {

// Handles a WM_CHAR that reached the dialog; TRUE when the key was used.
BOOL HandleDialogKey(HWND hwndDlg, MPARAM mp1, MPARAM mp2);

// The radio buttons and other controls of the group hwnd belongs to (groups start at WS_GROUP).
std::vector<HWND> GroupOf(HWND hwnd);

} // namespace pm
