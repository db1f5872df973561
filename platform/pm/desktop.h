// The PM desktop: its size, the display thread that shows it, and input from the host or from
// a script. Start-up code sets the size from the machine's configuration before the first
// message queue is created.
#pragma once

#include "display/backend.h"
#include "display/framebuffer.h"
#include <cstdint>

namespace pm {

// Desktop size in pixels; takes effect when set before the first message queue (1024x768).
void SetDesktopSize(int width, int height);

// Draws every visible top-level window into fb (the desktop's size), bottom first, and the
// mouse pointer over them: the desktop as a person sees it.
void ComposeDesktop(display::Framebuffer& fb);
// The same without the pointer.
void ComposeWindows(display::Framebuffer& fb);
// Draws the pointer into fb; returns the rectangle it covers.
display::Rect DrawPointer(display::Framebuffer& fb);

// Delivers a mouse or keyboard event (PM screen coordinates) as PM messages. Any thread.
// Events of a person are also written to OS2_RECORD.
void RouteInput(const display::InputEvent& ev, bool fromPerson = false);

// Ends the display thread (the desktop disappears); called when the last application queue
// is destroyed, and available to a process exit that skips it.
void StopDisplay();

// Asks the process's first thread to end the process with code the next time it waits for
// messages; false when the first thread has no message queue.
bool TakeOverProcessExit(std::uint32_t code);

// Blocks until the display shows the desktop (at once when there is no display).
void WaitForDisplay();

// Starts the display and the script player once, for the first application queue.
void StartDesktopOnce();

// True when every application thread with a queue waits in a receive loop with nothing to do,
// and no thread is between WinInitialize and its first queue.
// The caller holds State().mutex.
bool AllIdleLocked();

// When a new dialog or message box became active and all is idle: saves a screenshot into
// OS2_SCREENSHOTS and records the wait for it into OS2_RECORD.
void NoteNewActiveWindow();

} // namespace pm
