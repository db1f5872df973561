// Line layout of a multi-line edit's text.
#include "mle_text.h"

namespace pm {

// Returns views into text, so text must outlive the result. Because pos may equal text.size(), a
// text ending in a newline, or an empty text, yields a final empty line.
std::vector<std::string_view> LayoutMleLines(const display::Font& font, std::string_view text,
                                             int width, bool wrap) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(pos, end - pos);
        // A CR before the LF is dropped.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        while (wrap && width > 0 && font.TextWidth(line) > width) {
            // Break after the last space that fits, or mid-word when none does.
            std::size_t fit = 0, lastSpace = std::string_view::npos;
            int w = 0;
            while (fit < line.size()) {
                w += font.CharWidth(static_cast<std::uint8_t>(line[fit]));
                if (w > width) break;
                if (line[fit] == ' ') lastSpace = fit;
                ++fit;
            }
            // The space stays on the earlier line. Cutting at least 1 byte stops a character wider
            // than width from looping forever. With 10-pixel characters and width 50, "ab cd efg"
            // becomes "ab ", "cd " and "efg".
            std::size_t cut =
                lastSpace != std::string_view::npos ? lastSpace + 1 : std::max<std::size_t>(fit, 1);
            lines.push_back(line.substr(0, cut));
            line.remove_prefix(cut);
        }
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return lines;
}

} // namespace pm
