// Helpers the control window procedures share.
#pragma once

#include "../paint.h"
#include "../pm_internal.h"

#include <string>

namespace pm {

// The control's own state, created on first use; only the window's thread calls this.
template <typename T> T& StateOf(HWND hwnd) {
    static T orphan; // for a window that vanished under its procedure
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    if (!w) return orphan;
    if (!w->control) w->control = std::make_unique<T>();
    return static_cast<T&>(*w->control);
}

// Replaces the window text without the WM_SETWINDOWPARAMS round trip, and repaints.
void SetTextQuietly(HWND hwnd, const std::string& text);
std::string TextOf(HWND hwnd);
ULONG IdOf(HWND hwnd);
HWND OwnerOf(HWND hwnd);
// WM_CONTROL to the owner with the control's id and the notification code.
MRESULT Notify(HWND hwnd, USHORT code, MPARAM mp2);
void Invalidate(HWND hwnd);
// Only the top pixels of a collapsed drop-down list take mouse input (0: all of it).
void SetHitHeight(HWND hwnd, LONG cy);

// Signed coordinates of a mouse message.
inline LONG MouseX(MPARAM mp1) {
    return static_cast<SHORT>(SHORT1FROMMP(mp1));
}
inline LONG MouseY(MPARAM mp1) {
    return static_cast<SHORT>(SHORT2FROMMP(mp1));
}
inline bool IsKeyDown(MPARAM mp1) {
    return !(SHORT1FROMMP(mp1) & KC_KEYUP);
}
inline USHORT VirtualKey(MPARAM mp1, MPARAM mp2) {
    return (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
}

// Window procedures of the system classes.
MRESULT EXPENTRY ButtonProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY StaticProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY EntryFieldProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ListBoxProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ComboBoxProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY ContainerProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY SliderProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY MleProc(HWND, ULONG, MPARAM, MPARAM);

} // namespace pm
