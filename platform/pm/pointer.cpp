// The mouse pointer: the system pointers, WinSetPointer and WinQueryPointer, and drawing the
// pointer over the desktop.
#include "desktop.h"
#include "pm_internal.h"
#include "resource_images.h"

#include "display/painter.h"
#include "display/pointer_shapes.h"

namespace pm {

namespace {

// System pointer handles carry their SPTR_* number in the low half.
constexpr ULONG SystemPointerBase = 0x7D000000;

HPOINTER SystemPointer(LONG id) {
    return SystemPointerBase | static_cast<ULONG>(id);
}

// The picture of a pointer handle: the arrow for the system's own pointers but the clock,
// a pointer resource's image for a loaded one.
const display::Image& ImageOf(HPOINTER pointer, std::shared_ptr<const display::Image>& keep) {
    if (pointer == SystemPointer(SPTR_WAIT)) return display::WaitPointerImage();
    if ((pointer & 0xFF000000) == PointerHandleBase) {
        keep = PointerImage(pointer);
        if (keep) return *keep;
    }
    return display::ArrowPointerImage();
}

} // namespace

void MovePointerLocked(display::Point at) {
    auto& st = State();
    if (st.pointerPos == at) return;
    st.pointerPos = at;
    st.pointerDirty = true;
}

void SetPointerLocked(HPOINTER pointer) {
    auto& st = State();
    if (pointer == SystemPointer(SPTR_ARROW)) pointer = 0;
    if (st.pointer == pointer) return;
    st.pointer = pointer;
    st.pointerDirty = true;
}

display::Rect DrawPointer(display::Framebuffer& fb) {
    HPOINTER pointer;
    display::Point at;
    {
        std::lock_guard lock(State().mutex);
        pointer = State().pointer;
        at = State().pointerPos;
    }
    if (at.x < 0) at = {fb.Width() / 2, fb.Height() / 2}; // no mouse input yet
    std::shared_ptr<const display::Image> keep;
    const display::Image& img = ImageOf(pointer, keep);
    display::Rect where =
        display::MakeRect(at.x - img.hotspotX, at.y - img.hotspotY, img.width, img.height);
    display::Painter p(fb, fb.Bounds(), {0, 0});
    p.DrawImage(img, where);
    return display::Intersect(where, fb.Bounds());
}

} // namespace pm

using namespace pm;

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
    if (iptr < SPTR_ARROW || iptr > 0xFF) return 0;
    return SystemPointer(iptr);
}

BOOL WinSetPointer(HWND, HPOINTER hptrNew) {
    {
        std::lock_guard lock(State().mutex);
        SetPointerLocked(hptrNew);
    }
    WakeDisplay();
    return TRUE;
}

HPOINTER WinQueryPointer(HWND) {
    std::lock_guard lock(State().mutex);
    return State().pointer ? State().pointer : SystemPointer(SPTR_ARROW);
}
