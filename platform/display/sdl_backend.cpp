// The desktop in one SDL2 window on the host. The host's mouse and keyboard become PM input.
#include "backend.h"
#include "cp850.h"
#include "event_queue.h"
#include "sdl_library.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace display {

namespace {

int VirtualKey(SDL_Keycode k, Uint16 mod) {
    if (k >= SDLK_F1 && k <= SDLK_F12) return VkF1 + static_cast<int>(k - SDLK_F1);
    switch (k) {
    case SDLK_RETURN:
        return VkNewline; // OS/2's main Enter key
    case SDLK_KP_ENTER:
        return VkEnter;
    case SDLK_ESCAPE:
        return VkEsc;
    case SDLK_TAB:
        return (mod & KMOD_SHIFT) ? VkBacktab : VkTab;
    case SDLK_SPACE:
        return VkSpace;
    case SDLK_BACKSPACE:
        return VkBackspace;
    case SDLK_DELETE:
        return VkDelete;
    case SDLK_INSERT:
        return VkInsert;
    case SDLK_HOME:
        return VkHome;
    case SDLK_END:
        return VkEnd;
    case SDLK_PAGEUP:
        return VkPageUp;
    case SDLK_PAGEDOWN:
        return VkPageDown;
    case SDLK_LEFT:
        return VkLeft;
    case SDLK_RIGHT:
        return VkRight;
    case SDLK_UP:
        return VkUp;
    case SDLK_DOWN:
        return VkDown;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VkCtrl;
    case SDLK_LALT:
        return VkAlt;
    case SDLK_RALT:
        return VkAltGraf;
    case SDLK_CAPSLOCK:
        return VkCapsLock;
    case SDLK_NUMLOCKCLEAR:
        return VkNumLock;
    case SDLK_SCROLLLOCK:
        return VkScrollLock;
    case SDLK_PAUSE:
        return VkPause;
    case SDLK_PRINTSCREEN:
        return VkPrintScreen;
    default:
        return 0;
    }
}

unsigned Modifiers(Uint16 mod) {
    unsigned m = 0;
    if (mod & KMOD_SHIFT) m |= ModShift;
    if (mod & KMOD_CTRL) m |= ModCtrl;
    if (mod & KMOD_ALT) m |= ModAlt;
    return m;
}

int PmButton(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 3;
    default:
        return 0;
    }
}

// The host display the environment names: X when DISPLAY is set, else Wayland.
struct HostDisplay {
    const char* driver = nullptr; // SDL's video driver name
    const char* variable = "";
    std::string value;
};

HostDisplay ChosenHostDisplay() {
    for (auto [variable, driver] : {std::pair{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}})
        if (const char* v = std::getenv(variable); v && *v) return {driver, variable, v};
    return {};
}

class SdlBackend final : public DisplayBackend {
public:
    SdlBackend(const SdlLibrary& sdl, int width, int height)
        : sdl_(sdl), width_(width), height_(height) {}
    ~SdlBackend() override {
        if (texture_) sdl_.DestroyTexture(texture_);
        if (renderer_) sdl_.DestroyRenderer(renderer_);
        if (window_) sdl_.DestroyWindow(window_);
        if (videoInit_) sdl_.QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(std::string& error) {
        // The installer owns its signals; SDL must not turn Ctrl-C into a window close.
        sdl_.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        sdl_.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // The window goes where the environment says, never to a video driver nobody sees
        // (SDL would fall back to an off-screen one when the X server named is not there).
        // SDL_VIDEODRIVER, when set, still wins over this hint.
        const HostDisplay host = ChosenHostDisplay();
        if (host.driver) sdl_.SetHint(SDL_HINT_VIDEODRIVER, host.driver);
        if (sdl_.InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (!host.driver) return Fail(error, "cannot start SDL video");
            error = std::string("cannot open the display \"") + host.value + "\" named by " +
                    host.variable + " (" + sdl_.GetError() + ")";
            return false;
        }
        videoInit_ = true;
        // A desktop that would look tiny on a large host screen is scaled by a whole factor.
        int scale = 1;
        SDL_DisplayMode mode;
        if (sdl_.GetDesktopDisplayMode(0, &mode) == 0 && mode.w >= 2 * width_ &&
            mode.h >= 2 * height_)
            scale = std::min(mode.w / width_, mode.h / height_);
        window_ = sdl_.CreateWindow("OS/2 desktop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width_ * scale, height_ * scale, SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return Fail(error, "cannot open the desktop window");
        renderer_ = sdl_.CreateRenderer(window_, -1, 0);
        if (!renderer_) return Fail(error, "cannot draw into the desktop window");
        // Logical size: SDL scales the picture and maps mouse positions back to desktop pixels.
        sdl_.RenderSetLogicalSize(renderer_, width_, height_);
        sdl_.RenderSetIntegerScale(renderer_, SDL_TRUE);
        texture_ = sdl_.CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, width_, height_);
        if (!texture_) return Fail(error, "cannot create the desktop texture");
        wakeEvent_ = sdl_.RegisterEvents(1);
        if (wakeEvent_ == static_cast<Uint32>(-1)) return Fail(error, "cannot register SDL events");
        sdl_.StartTextInput();
        // The desktop draws PM's own pointer; the host's would cover it.
        sdl_.ShowCursor(SDL_DISABLE);
        return true;
    }

    void Present(const Framebuffer& fb, const std::vector<Rect>& damage) override {
        std::vector<Rect> areas = damage;
        if (areas.empty()) areas.push_back(fb.Bounds());
        for (const Rect& d : areas) {
            Rect r = Intersect(Intersect(d, fb.Bounds()), {0, 0, width_, height_});
            if (r.Empty()) continue;
            // PM rows count from the bottom, SDL rows from the top.
            SDL_Rect dst{r.xLeft, height_ - r.yTop, r.Width(), r.Height()};
            void* pixels = nullptr;
            int pitch = 0;
            if (sdl_.LockTexture(texture_, &dst, &pixels, &pitch) != 0) continue;
            for (int row = 0; row < r.Height(); ++row) {
                const Color* src = fb.Row(r.yTop - 1 - row) + r.xLeft;
                std::memcpy(static_cast<char*>(pixels) + static_cast<std::ptrdiff_t>(row) * pitch,
                            src, static_cast<std::size_t>(r.Width()) * sizeof(Color));
            }
            sdl_.UnlockTexture(texture_);
        }
        Redraw();
    }

    bool WaitEvent(InputEvent& ev, int timeoutMs) override {
        Uint32 deadline = sdl_.GetTicks() + static_cast<Uint32>(std::max(timeoutMs, 0));
        for (;;) {
            bool woken = false;
            if (queue_.TryTake(ev, woken)) return true;
            if (woken) return false;
            SDL_Event e;
            int got;
            if (timeoutMs < 0) {
                got = sdl_.WaitEvent(&e);
            } else {
                Sint32 left = static_cast<Sint32>(deadline - sdl_.GetTicks());
                if (left < 0) return false;
                got = sdl_.WaitEventTimeout(&e, left);
            }
            if (!got) {
                if (timeoutMs >= 0 && static_cast<Sint32>(deadline - sdl_.GetTicks()) <= 0)
                    return false;
                continue;
            }
            if (e.type == wakeEvent_) continue; // the queue is looked at again above
            if (Translate(e, ev)) return true;
        }
    }

    void Wake() override {
        queue_.Wake();
        PushWake();
    }
    void PostEvent(const InputEvent& ev) override {
        queue_.Post(ev);
        PushWake();
    }
    bool Interactive() const override { return true; }

private:
    bool Fail(std::string& error, const char* what) {
        error = std::string(what) + ": " + sdl_.GetError();
        return false;
    }

    void PushWake() {
        SDL_Event e{}; // SDL_zero would need SDL_memset from the library
        e.type = wakeEvent_;
        sdl_.PushEvent(&e);
    }

    void Redraw() {
        sdl_.SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        sdl_.RenderClear(renderer_);
        sdl_.RenderCopy(renderer_, texture_, nullptr, nullptr);
        sdl_.RenderPresent(renderer_);
    }

    Point pointer_{0, 0}; // where the mouse was last seen, for the wheel

    Point ToPm(int x, int y) const {
        return {std::clamp(x, 0, width_ - 1), std::clamp(height_ - 1 - y, 0, height_ - 1)};
    }

    bool Translate(const SDL_Event& e, InputEvent& ev) {
        ev = InputEvent{};
        switch (e.type) {
        case SDL_QUIT:
            ev.kind = InputEvent::Quit;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                ev.kind = InputEvent::Quit;
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                Redraw();
            return false;
        case SDL_MOUSEWHEEL: {
            // Wheel events carry no position: the pointer is where the mouse last was.
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (notches == 0) return false;
            ev.kind = InputEvent::Wheel;
            ev.wheel = notches;
            ev.pos = pointer_;
            ev.modifiers = Modifiers(sdl_.GetModState());
            return true;
        }
        case SDL_MOUSEMOTION:
            ev.kind = InputEvent::MouseMove;
            ev.pos = pointer_ = ToPm(e.motion.x, e.motion.y);
            ev.modifiers = Modifiers(sdl_.GetModState());
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            ev.button = PmButton(e.button.button);
            if (ev.button == 0) return false;
            // PM reports the second press of a double click as the double click itself.
            ev.kind = e.type == SDL_MOUSEBUTTONUP ? InputEvent::MouseUp
                      : e.button.clicks >= 2 && e.button.clicks % 2 == 0
                          ? InputEvent::MouseDoubleClick
                          : InputEvent::MouseDown;
            ev.pos = pointer_ = ToPm(e.button.x, e.button.y);
            ev.modifiers = Modifiers(sdl_.GetModState());
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Uint16 mod = e.key.keysym.mod;
            ev.modifiers = Modifiers(mod);
            ev.key = VirtualKey(e.key.keysym.sym, mod);
            SDL_Keycode sym = e.key.keysym.sym;
            // Ctrl and Alt combinations produce no text input, yet dialogs want Alt+letter
            // for mnemonics: deliver the letter as a character.
            if (ev.key == 0 && e.type == SDL_KEYDOWN && (mod & (KMOD_CTRL | KMOD_ALT)) &&
                sym >= 0x20 && sym < 0x7F) {
                ev.kind = InputEvent::Char;
                ev.ch = static_cast<std::uint8_t>(sym);
                return true;
            }
            if (ev.key == 0) return false;
            ev.kind = e.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp;
            return true;
        }
        case SDL_TEXTINPUT: {
            // One event carries one character here; a longer composition is delivered in
            // pieces through the queue.
            std::string cp = Utf8ToCp850(e.text.text);
            if (cp.empty()) return false;
            for (std::size_t i = 1; i < cp.size(); ++i) {
                InputEvent more;
                more.kind = InputEvent::Char;
                more.ch = static_cast<std::uint8_t>(cp[i]);
                queue_.Post(more);
            }
            ev.kind = InputEvent::Char;
            ev.ch = static_cast<std::uint8_t>(cp[0]);
            ev.modifiers = Modifiers(sdl_.GetModState()) & ModShift;
            return true;
        }
        default:
            return false;
        }
    }

    const SdlLibrary& sdl_;
    int width_;
    int height_;
    bool videoInit_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Uint32 wakeEvent_ = 0;
    EventQueue queue_;
};

} // namespace

std::unique_ptr<DisplayBackend> CreateSdlBackend(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the desktop has no size";
        return nullptr;
    }
    const SdlLibrary* sdl = LoadSdlLibrary(error);
    if (sdl == nullptr) return nullptr;
    auto backend = std::make_unique<SdlBackend>(*sdl, width, height);
    if (!backend->Open(error)) return nullptr;
    return backend;
}

} // namespace display
