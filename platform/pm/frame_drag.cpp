// Moving a frame by its title bar.
#include "frame_drag.h"

#include "desktop.h"

namespace pm {

namespace {

// Moves a frame by its title bar, with one drag at a time recorded in the file-level gDrag.
// StartDragLocked notes the frame, the mouse's screen point and the frame's position, but only
// when the press lands on the title text. DragToLocked then offsets the frame by how far the mouse
// has moved; for example, a press at (300,400) on a frame at (100,200) followed by a move to
// (310,390) puts the frame at (110,190). EndDragLocked clears the record, and the caller holds
// State().mutex throughout.
struct Drag {
    HWND frame = 0;
    LONG fromX = 0, fromY = 0;
    LONG frameX = 0, frameY = 0;
};
Drag gDrag;

// The title bar's text area (not its buttons) of a frame that is not maximised.
bool OnTitleBarLocked(const Window* w, LONG x, LONG y) {
    if (!w || w->parent != HWND_DESKTOP || (w->style & WS_MAXIMIZED)) return false;
    LONG b = FrameBorderWidth(w->frameFlags);
    LONG t = TitleBarHeight(w->frameFlags);
    // y grows upward, so the title bar is the band just below the top border; its buttons are
    // excluded on both sides.
    if (t == 0 || y < w->cy - b - t || y >= w->cy - b) return false;
    LONG buttons =
        ((w->frameFlags & FCF_MINBUTTON) ? t : 0) + ((w->frameFlags & FCF_MAXBUTTON) ? t : 0);
    LONG left = b + ((w->frameFlags & FCF_SYSMENU) ? t : 0);
    return x >= left && x < w->cx - b - buttons;
}

} // namespace

bool StartDragLocked(HWND h, LONG wx, LONG wy, display::Point screen) {
    Window* w = FindLocked(h);
    if (!OnTitleBarLocked(w, wx, wy)) return false;
    gDrag = Drag{h, screen.x, screen.y, w->x, w->y};
    return true;
}

bool DragToLocked(display::Point screen) {
    Window* w = FindLocked(gDrag.frame);
    if (!w) return false;
    w->x = gDrag.frameX + screen.x - gDrag.fromX;
    w->y = gDrag.frameY + screen.y - gDrag.fromY;
    State().desktopDirty = true;
    WakeDisplay();
    return true;
}

bool EndDragLocked() {
    bool was = gDrag.frame != 0;
    gDrag = Drag{};
    return was;
}

} // namespace pm
