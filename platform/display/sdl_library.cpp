/*
 * Opens the SDL2 shared library at runtime and fills one SdlLibrary with a pointer for each
 * function that KV_SDL_FUNCTIONS names. The work runs once under std::call_once. Later calls only
 * report the cached outcome, so a failed load is never retried and every caller gets the same
 * error text.
 */
#include "sdl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace display {

namespace {

constexpr const char* kSdlSoname = "libSDL2-2.0.so.0";

template <class Function>
bool Resolve(void* library, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr && error.empty()) error = std::string(kSdlSoname) + " lacks " + name;
    return function != nullptr;
}

} // namespace

const SdlLibrary* LoadSdlLibrary(std::string& error) {
    static std::once_flag once;
    static SdlLibrary library;
    static std::string loadError;
    std::call_once(once, [] {
        // Stays loaded for the rest of the process: the backend is left to the process's end.
        void* handle = dlopen(kSdlSoname, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = dlerror();
            loadError = std::string("cannot load SDL2: ") + (why ? why : "unknown reason");
            return;
        }
        bool all = true;
// `&& all` comes after the call, so Resolve runs for every name even after a miss, while loadError
// keeps only the first missing name.
#define KV_SDL_RESOLVE(name) all = Resolve(handle, "SDL_" #name, library.name, loadError) && all;
        KV_SDL_FUNCTIONS(KV_SDL_RESOLVE)
#undef KV_SDL_RESOLVE
        if (!all) dlclose(handle);
    });
    if (!loadError.empty()) {
        error = loadError;
        return nullptr;
    }
    return &library;
}

} // namespace display
