// Temporary definitions so the headers link while the real ones are written.
#include "backend.h"
#include "fonts.h"
#include "image.h"
#include "input_script.h"
#include "painter.h"
#include "png_writer.h"

namespace display {

Font::Font(std::string name, std::string, int pixelSize, bool)
    : name_(std::move(name)), pixelSize_(pixelSize), ascent_(10), descent_(3), lineHeight_(13),
      avgCharWidth_(6), glyphs_(256) {}
int Font::TextWidth(std::string_view s) const {
    return static_cast<int>(s.size()) * 6;
}
const Font& GetFont(std::string_view) {
    static Font f("9.WarpSans", "", 12, true);
    return f;
}

Painter::Painter(Framebuffer& fb, const Rect& clip, Point origin)
    : fb_(fb), clip_(Intersect(clip, fb.Bounds())), origin_(origin) {}
void Painter::IntersectClip(const Rect&) {}
void Painter::SetPixel(Point, Color) {}
void Painter::FillRect(const Rect&, Color) {}
void Painter::FrameRect(const Rect&, Color, int) {}
void Painter::DrawLine(Point, Point, Color) {}
void Painter::Bevel(const Rect&, BevelStyle, int, Color, Color) {}
void Painter::DrawFocusRect(const Rect&, Color) {}
void Painter::DrawArrow(const Rect&, ArrowDirection, Color) {}
void Painter::DrawCheckMark(const Rect&, Color) {}
void Painter::DrawRadioDot(const Rect&, Color) {}
void Painter::DrawCheckBox(const Rect&, bool, bool) {}
void Painter::DrawRadioButton(const Rect&, bool, bool) {}
int Painter::DrawText(const Font&, Point, std::string_view, Color) {
    return 0;
}
int Painter::DrawTextBox(const Font&, const Rect&, std::string_view t, Color, unsigned, Color) {
    return static_cast<int>(t.size());
}
TextExtent Painter::MeasureText(const Font&, std::string_view, unsigned, int) {
    return {};
}
void Painter::DrawImage(const Image&, Point) {}
void Painter::DrawImage(const Image&, const Rect&) {}

std::optional<Image> DecodeImage(std::span<const std::uint8_t>) {
    return std::nullopt;
}
bool WritePng(const Framebuffer&, const std::filesystem::path&) {
    return false;
}

BackendKind ChooseBackendKind(std::string&) {
    return BackendKind::Headless;
}
std::unique_ptr<DisplayBackend> CreateHeadlessBackend(int, int) {
    return nullptr;
}
std::unique_ptr<DisplayBackend> CreateSdlBackend(int, int, std::string& error) {
    error = "no SDL backend yet";
    return nullptr;
}
std::unique_ptr<DisplayBackend> CreateBackend(int, int, std::string& error) {
    error = "no backend yet";
    return nullptr;
}
std::unique_ptr<DisplayBackend> CreateBackend(int w, int h) {
    std::string e;
    return CreateBackend(w, h, e);
}

} // namespace display
