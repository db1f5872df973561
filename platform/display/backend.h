// Where the desktop is shown and where input comes from: an SDL2 window on the host, or nothing
// at all (headless: the framebuffer is the only truth).
//
// Threads: create the backend, call Present and WaitEvent all on ONE thread (the display thread);
// SDL runs its event pump on the thread that created its window. Wake and PostEvent may be
// called from any thread. The framebuffer must not change while Present reads it.
#pragma once

#include "framebuffer.h"
#include "geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace display {

// Virtual key codes, with OS/2's VK_* values.
inline constexpr int VkButton1 = 0x01;
inline constexpr int VkButton2 = 0x02;
inline constexpr int VkButton3 = 0x03;
inline constexpr int VkBreak = 0x04;
inline constexpr int VkBackspace = 0x05;
inline constexpr int VkTab = 0x06;
inline constexpr int VkBacktab = 0x07;
inline constexpr int VkNewline = 0x08;
inline constexpr int VkShift = 0x09;
inline constexpr int VkCtrl = 0x0A;
inline constexpr int VkAlt = 0x0B;
inline constexpr int VkAltGraf = 0x0C;
inline constexpr int VkPause = 0x0D;
inline constexpr int VkCapsLock = 0x0E;
inline constexpr int VkEsc = 0x0F;
inline constexpr int VkSpace = 0x10;
inline constexpr int VkPageUp = 0x11;
inline constexpr int VkPageDown = 0x12;
inline constexpr int VkEnd = 0x13;
inline constexpr int VkHome = 0x14;
inline constexpr int VkLeft = 0x15;
inline constexpr int VkUp = 0x16;
inline constexpr int VkRight = 0x17;
inline constexpr int VkDown = 0x18;
inline constexpr int VkPrintScreen = 0x19;
inline constexpr int VkInsert = 0x1A;
inline constexpr int VkDelete = 0x1B;
inline constexpr int VkScrollLock = 0x1C;
inline constexpr int VkNumLock = 0x1D;
inline constexpr int VkEnter = 0x1E; // the numeric pad's Enter
inline constexpr int VkSysRq = 0x1F;
inline constexpr int VkF1 = 0x20; // VkF1 + n - 1 for Fn, up to F12

// Modifier bits, with OS/2's KC_SHIFT, KC_CTRL and KC_ALT values.
inline constexpr unsigned ModShift = 0x0008;
inline constexpr unsigned ModCtrl = 0x0010;
inline constexpr unsigned ModAlt = 0x0020;

// Keys: KeyDown/KeyUp carry keys that have a virtual key (the main Enter key is VkNewline, the
// pad's VkEnter; Tab with Shift is VkBacktab); characters arrive as Char events in code page 850,
// so Space gives both a KeyDown and a Char. Alt or Ctrl with a letter gives only a Char with
// those modifiers (dialog mnemonics).
struct InputEvent {
    enum Kind {
        MouseMove,
        MouseDown,
        MouseUp,
        MouseDoubleClick,
        KeyDown,
        KeyUp,
        Char,
        Quit,
        Wheel
    };
    Kind kind = MouseMove;
    Point pos;              // PM screen coordinates (lower-left origin, unscaled)
    int button = 0;         // 1 left, 2 right, 3 middle (PM's button numbers)
    int key = 0;            // Vk* for KeyDown/KeyUp, 0 for keys without a virtual key
    unsigned modifiers = 0; // Mod* bits
    std::uint8_t ch = 0;    // the code page 850 character of a Char event
    int wheel = 0;          // Wheel: notches turned, positive away from the person (up)
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    // Shows the damaged parts of fb (all of it when damage is empty). Display thread only.
    virtual void Present(const Framebuffer& fb, const std::vector<Rect>& damage) = 0;
    // Next input event; false after timeoutMs (negative: no limit) or when woken. Display thread.
    virtual bool WaitEvent(InputEvent& ev, int timeoutMs) = 0;
    // Makes a waiting (or the next) WaitEvent return. Any thread.
    virtual void Wake() = 0;
    // Queues a synthetic event that WaitEvent returns before any later host event. Any thread.
    virtual void PostEvent(const InputEvent& ev) = 0;
    // True when a person can see and use the desktop.
    virtual bool Interactive() const = 0;
};

enum class BackendKind { Sdl, Headless };

// From OS2_DISPLAY (sdl|headless); unset: sdl when DISPLAY or WAYLAND_DISPLAY is set, else
// headless. An unknown value sets error (and gives Headless).
BackendKind ChooseBackendKind(std::string& error);

std::unique_ptr<DisplayBackend> CreateHeadlessBackend(int width, int height);
// nullptr with error set when SDL cannot open a window.
std::unique_ptr<DisplayBackend> CreateSdlBackend(int width, int height, std::string& error);

// By ChooseBackendKind. nullptr with error set on failure (never a silent fallback: a person
// asking for a window should learn why there is none).
std::unique_ptr<DisplayBackend> CreateBackend(int width, int height, std::string& error);
std::unique_ptr<DisplayBackend> CreateBackend(int width, int height);

} // namespace display
