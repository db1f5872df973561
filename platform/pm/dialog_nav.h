// The dialog keyboard interface: Tab and Shift+Tab between tab stops, arrows within a group,
// Enter for the default button, Escape for Cancel.
#pragma once

#include "os2_pm.h"

#include <vector>

namespace pm {

// Handles a WM_CHAR that reached the dialog; TRUE when the key was used.
BOOL HandleDialogKey(HWND hwndDlg, MPARAM mp1, MPARAM mp2);

// The control a dialog's focus starts on: its first usable tab stop (a radio group's checked
// button); 0 for none.
HWND FirstTabStop(HWND dlg);

// When the focus is on hwnd or inside it and it can no longer take it (disabled, hidden),
// the focus moves to the next tab stop of its window, or to the window itself.
void MoveFocusOffUnusable(HWND hwnd);

// The radio buttons and other controls of the group hwnd belongs to (groups start at WS_GROUP).
std::vector<HWND> GroupOf(HWND hwnd);

} // namespace pm
