// Presentation fonts by their PM names ("9.WarpSans"), rendered with FreeType from the
// fonts-wine faces. A Font is immutable once built (all 256 code page 850 glyphs are rendered
// up front), so any thread may draw with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace display {

// One glyph's coverage, top row first; 0 = background, 255 = full ink.
struct Glyph {
    int width = 0;
    int height = 0;
    int bearingX = 0; // left edge relative to the pen
    int bearingY = 0; // top edge above the baseline
    int advance = 0;
    std::vector<std::uint8_t> coverage;
};

// The face file the desktop needs that is not installed, empty when every one is there.
std::string MissingFontFile();

class Font {
public:
    Font(std::string name, std::string file, int pixelSize, bool monochrome);

    const std::string& Name() const { return name_; }
    int PixelSize() const { return pixelSize_; }
    int Ascent() const { return ascent_; }   // pixels above the baseline
    int Descent() const { return descent_; } // pixels below the baseline (positive)
    int LineHeight() const { return lineHeight_; }
    // Average character width and height: the base of dialog units
    // (x * AvgCharWidth() / 4, y * CharHeight() / 8).
    int AvgCharWidth() const { return avgCharWidth_; }
    int CharHeight() const { return lineHeight_; }
    // False when the face could not be loaded; metrics are then estimates and nothing is drawn.
    bool Loaded() const { return loaded_; }

    const Glyph& GlyphFor(std::uint8_t cp850) const { return glyphs_[cp850]; }
    int CharWidth(std::uint8_t cp850) const { return glyphs_[cp850].advance; }
    int TextWidth(std::string_view cp850) const;

private:
    std::string name_;
    int pixelSize_;
    int ascent_ = 0;
    int descent_ = 0;
    int lineHeight_ = 0;
    int avgCharWidth_ = 0;
    bool loaded_ = false;
    std::vector<Glyph> glyphs_;
};

// "9.WarpSans", "10.System Proportional", "9.WarpSans Bold", ...; names not known fall back to
// "9.WarpSans". Fonts live for the whole process.
const Font& GetFont(std::string_view presName);

} // namespace display
