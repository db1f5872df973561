// Moving a frame by its title bar: the frame follows the mouse until the button is released.
// The caller holds State().mutex.
#pragma once

#include "pm_internal.h"

#include "display/geometry.h"

namespace pm {

// A press at (wx, wy) in window h starts a drag when it is on a movable frame's title text.
bool StartDragLocked(HWND h, LONG wx, LONG wy, display::Point screen);
// Moves the dragged frame; false when no drag is going on.
bool DragToLocked(display::Point screen);
// Ends a drag; false when none was going on.
bool EndDragLocked();

} // namespace pm
