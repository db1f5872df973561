// Helpers the control window procedures share, and the registration of the system classes.
#include "control_util.h"

#include "../frame_window.h"

namespace pm {

// Stores the text on the window record under the global lock and marks the window for repaint. An
// unknown handle does nothing.
void SetTextQuietly(HWND hwnd, const std::string& text) {
    std::lock_guard lock(State().mutex);
    if (Window* w = FindLocked(hwnd)) {
        w->text = text;
        InvalidateLocked(w);
    }
}

// Copies the text under the lock, so the result stays usable after the lock is released. An
// unknown handle gives an empty string.
std::string TextOf(HWND hwnd) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    return w ? w->text : std::string();
}

ULONG IdOf(HWND hwnd) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    return w ? w->id : 0;
}

HWND OwnerOf(HWND hwnd) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    return w ? w->owner : 0;
}

// With no owner, nothing is sent and the result is null. Otherwise the owner's answer to
// WM_CONTROL is returned.
MRESULT Notify(HWND hwnd, USHORT code, MPARAM mp2) {
    HWND owner = OwnerOf(hwnd);
    if (!owner) return nullptr;
    return WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(IdOf(hwnd), code), mp2);
}

void Invalidate(HWND hwnd) {
    std::lock_guard lock(State().mutex);
    if (Window* w = FindLocked(hwnd)) InvalidateLocked(w);
}

void SetHitHeight(HWND hwnd, LONG cy) {
    std::lock_guard lock(State().mutex);
    if (Window* w = FindLocked(hwnd)) w->hitHeight = cy;
}

// Every class is registered with CS_SYNCPAINT and no extra window words.
void RegisterSystemClasses() {
    struct Entry {
        PSZ cls;
        PFNWP proc;
    };
    const Entry entries[] = {
        {WC_FRAME, FrameProc},           {WC_BUTTON, ButtonProc},   {WC_STATIC, StaticProc},
        {WC_ENTRYFIELD, EntryFieldProc}, {WC_LISTBOX, ListBoxProc}, {WC_COMBOBOX, ComboBoxProc},
        {WC_CONTAINER, ContainerProc},   {WC_SLIDER, SliderProc},   {WC_MLE, MleProc},
    };
    for (const Entry& e : entries)
        WinRegisterClass(0, e.cls, e.proc, CS_SYNCPAINT, 0);
}

} // namespace pm
