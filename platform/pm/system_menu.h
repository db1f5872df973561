// A frame's system menu.
#pragma once

#include "os2_pm.h"

namespace pm {

// Opens the frame's system menu under its title-bar icon; it sends the frame the WM_SYSCOMMAND
// of the item chosen. From the keyboard the first usable item is selected.
void OpenSystemMenu(HWND frame, bool fromKeyboard);

} // namespace pm
