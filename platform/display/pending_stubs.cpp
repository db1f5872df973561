// Temporary definitions so the headers link while the real ones are written.
#include "backend.h"
#include "fonts.h"
#include "image.h"
#include "input_script.h"
#include "painter.h"
#include "png_writer.h"

namespace display {

// Always answers Headless and leaves the string unchanged.
BackendKind ChooseBackendKind(std::string&) {
    return BackendKind::Headless;
}
std::unique_ptr<DisplayBackend> CreateHeadlessBackend(int, int) {
    return nullptr;
}
// Gives no backend and sets error, so callers must check for nullptr.
std::unique_ptr<DisplayBackend> CreateSdlBackend(int, int, std::string& error) {
    error = "no SDL backend yet";
    return nullptr;
}
std::unique_ptr<DisplayBackend> CreateBackend(int, int, std::string& error) {
    error = "no backend yet";
    return nullptr;
}
// For callers without a message, this overload discards the error text.
std::unique_ptr<DisplayBackend> CreateBackend(int w, int h) {
    std::string e;
    return CreateBackend(w, h, e);
}

} // namespace display
