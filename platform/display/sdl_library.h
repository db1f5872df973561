// SDL2, loaded when the first window backend is made: a headless run never loads it (nor the
// window system's libraries behind it).
#pragma once

#include <SDL.h>

#include <string>

namespace display {

// The SDL functions the window backend calls, each with the header's own signature.
#define KV_SDL_FUNCTIONS(X)                                                                        \
    X(SetHint)                                                                                     \
    X(InitSubSystem)                                                                               \
    X(QuitSubSystem)                                                                               \
    X(GetError)                                                                                    \
    X(GetDesktopDisplayMode)                                                                       \
    X(CreateWindow)                                                                                \
    X(DestroyWindow)                                                                               \
    X(CreateRenderer)                                                                              \
    X(DestroyRenderer)                                                                             \
    X(RenderSetLogicalSize)                                                                        \
    X(RenderSetIntegerScale)                                                                       \
    X(SetRenderDrawColor)                                                                          \
    X(RenderClear)                                                                                 \
    X(RenderCopy)                                                                                  \
    X(RenderPresent)                                                                               \
    X(CreateTexture)                                                                               \
    X(DestroyTexture)                                                                              \
    X(LockTexture)                                                                                 \
    X(UnlockTexture)                                                                               \
    X(RegisterEvents)                                                                              \
    X(PushEvent)                                                                                   \
    X(WaitEvent)                                                                                   \
    X(WaitEventTimeout)                                                                            \
    X(StartTextInput)                                                                              \
    X(ShowCursor)                                                                                  \
    X(GetModState)                                                                                 \
    X(GetTicks)

// sdl.CreateWindow(...) calls SDL_CreateWindow.
struct SdlLibrary {
// Each listed name becomes a function-pointer member whose type is decltype of the SDL_ function's
// address. The header's declaration therefore fixes the signature, and a call through the member
// checks its arguments as a direct call would. decltype does not evaluate its operand, so this
// needs only SDL.h and no link-time reference to SDL. Members start as nullptr and are filled by
// LoadSdlLibrary through the same X-macro list. Adding a name to KV_SDL_FUNCTIONS both declares
// the member and makes loading fail when that symbol is absent.
#define KV_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
    KV_SDL_FUNCTIONS(KV_SDL_MEMBER)
#undef KV_SDL_MEMBER
};

// libSDL2-2.0.so.0 with every function above, loaded once per process and kept; nullptr with
// error set when it cannot be loaded.
const SdlLibrary* LoadSdlLibrary(std::string& error);

} // namespace display
