// Choosing the backend from the environment.
#include "backend.h"

#include <cstdlib>
#include <string_view>

namespace display {

namespace {
// An empty value counts as unset.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
} // namespace

BackendKind ChooseBackendKind(std::string& error) {
    error.clear();
    const char* v = std::getenv("OS2_DISPLAY");
    // An empty OS2_DISPLAY is treated as unset, so the choice falls back to DISPLAY and
    // WAYLAND_DISPLAY.
    if (v && *v) {
        std::string_view s(v);
        if (s == "sdl") return BackendKind::Sdl;
        if (s == "headless") return BackendKind::Headless;
        // Headless is returned with the error set; CreateBackend sees the error and gives nullptr.
        error = "OS2_DISPLAY must be sdl or headless, not '" + std::string(s) + "'";
        return BackendKind::Headless;
    }
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") ? BackendKind::Sdl
                                                          : BackendKind::Headless;
}

std::unique_ptr<DisplayBackend> CreateBackend(int width, int height, std::string& error) {
    BackendKind kind = ChooseBackendKind(error);
    // A bad OS2_DISPLAY stops creation here, so no backend is made.
    if (!error.empty()) return nullptr;
    if (kind == BackendKind::Headless) return CreateHeadlessBackend(width, height);
    return CreateSdlBackend(width, height, error);
}

// This overload throws away the error text; a caller sees only nullptr.
std::unique_ptr<DisplayBackend> CreateBackend(int width, int height) {
    std::string error;
    return CreateBackend(width, height, error);
}

} // namespace display
