// Glyphs for the code page 850 line-drawing, shade and block characters, which the MS Sans
// Serif and Tahoma faces lack. They are drawn to fill the text cell so that lines join.
#pragma once

#include "fonts.h"

#include <optional>

namespace display {

// nullopt for characters that are not line-drawing, shade or block characters.
std::optional<Glyph> BoxGlyph(std::uint8_t cp850, int cellWidth, int ascent, int descent);

} // namespace display
