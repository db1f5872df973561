// Breaking code page 850 text into lines for a box, as DrawTextBox and multi-line controls do.
#pragma once

#include "fonts.h"

#include <string_view>
#include <vector>

namespace display {

struct TextLine {
    std::size_t start = 0;  // byte offset of the line's first character
    std::size_t length = 0; // bytes shown (trailing spaces and the line break excluded)
    std::size_t next = 0;   // byte offset where the following line starts
    int width = 0;          // pixels, mnemonic markers not counted
};

// Pixel width of text; with mnemonic, a '~' marks the next character and takes no room.
int VisibleTextWidth(const Font& font, std::string_view text, bool mnemonic);

// Lines of text for a box width pixels wide: breaks at '\n' ("\r\n" too) always and, when
// wordBreak, at spaces before a word that would not fit (a word wider than the box is cut).
// maxLines 0 means no limit.
std::vector<TextLine> LayoutText(const Font& font, std::string_view text, int width, bool wordBreak,
                                 bool mnemonic, std::size_t maxLines = 0);

} // namespace display
