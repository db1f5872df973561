/*
 * Measures text in a Font and breaks it into lines for a box of fixed pixel width. CharAdvance is
 * the single per-byte width rule, giving a '~' zero width when mnemonic is set. VisibleTextWidth
 * sums it. LayoutText uses it to decide where each line ends, then measures the shown part again
 * through VisibleTextWidth.
 */
#include "text_layout.h"

namespace display {

namespace {
int CharAdvance(const Font& font, std::string_view text, std::size_t i, bool mnemonic) {
    if (mnemonic && text[i] == '~') return 0;
    return font.CharWidth(static_cast<std::uint8_t>(text[i]));
}
} // namespace

int VisibleTextWidth(const Font& font, std::string_view text, bool mnemonic) {
    int w = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        w += CharAdvance(font, text, i, mnemonic);
    return w;
}

std::vector<TextLine> LayoutText(const Font& font, std::string_view text, int width, bool wordBreak,
                                 bool mnemonic, std::size_t maxLines) {
    std::vector<TextLine> lines;
    std::size_t pos = 0;
    while (pos < text.size() || lines.empty()) {
        if (maxLines != 0 && lines.size() >= maxLines) break;
        TextLine line;
        line.start = pos;
        std::size_t end = pos;
        std::size_t lastBreak = std::string_view::npos; // index of a space we may break at
        int w = 0;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') {
            int adv = CharAdvance(font, text, end, mnemonic);
            // A break is taken only at a non-space that would overflow, and only once the line
            // holds a byte (end > pos), so every line consumes at least one byte and spaces never
            // force a break. With 3 px characters, width 10 and "ab cd": at 'c', w is 9 + 3 = 12 >
            // 10 and lastBreak is 2, so the line ends at 2, shows "ab", and the next line starts
            // at 3.
            if (wordBreak && text[end] != ' ' && w + adv > width && end > pos) {
                if (lastBreak != std::string_view::npos) end = lastBreak;
                break;
            }
            if (text[end] == ' ') lastBreak = end;
            w += adv;
            ++end;
        }
        std::size_t shown = end;
        while (shown > pos && text[shown - 1] == ' ')
            --shown;
        line.length = shown - pos;
        // The following line starts after the spaces and the one line break that ended this one.
        std::size_t next = end;
        while (next < text.size() && text[next] == ' ')
            ++next;
        if (next < text.size() && text[next] == '\r') ++next;
        if (next < text.size() && text[next] == '\n') ++next;
        line.next = next;
        line.width = VisibleTextWidth(font, text.substr(line.start, line.length), mnemonic);
        lines.push_back(line);
        if (next == pos) break; // nothing consumed: only possible for an empty text
        pos = next;
    }
    return lines;
}

} // namespace display
