/*
 * Converts between code page 850 bytes and Unicode code points, one byte per character. Bytes
 * below 0x80 map to themselves, and the upper half goes through a 128-entry table: forward by
 * index, backward by linear search. Cp850ToUtf8 widens each byte to a code point and encodes it as
 * UTF-8. Utf8ToCp850 decodes strictly validated sequences and copies any byte that does not start
 * a valid sequence through unchanged.
 */
#include "cp850.h"

#include <array>

namespace display {

namespace {
// Bytes 0x00-0x7F are ASCII; the upper half:
constexpr std::array<char16_t, 128> UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Only one- to three-byte forms are produced, because the only caller passes code points from
// Cp850ToUnicode, whose table entries all lie below 0x10000. Example: 0xE9 becomes 0xC3 (0xC0 |
// 0xE9 >> 6) and 0xA9 (0x80 | 0xE9 & 0x3F).
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when it is not valid UTF-8.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& c) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = b(i);
    // Bytes 0x80 to 0xC1 give length 0: continuation bytes cannot start a sequence, and 0xC0 or
    // 0xC1 could only begin overlong two-byte forms.
    std::size_t len = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // A sequence cut short by the end of the string is rejected before any continuation byte is
    // read.
    if (len == 0 || i + len > s.size()) return 0;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    c = lead & (0x3F >> (len - 1));
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b(i + k) & 0x3F);
    }
    // Overlong three- and four-byte forms and surrogates are not characters.
    if ((len == 3 && c < 0x800) || (len == 4 && c < 0x10000) || (c >= 0xD800 && c < 0xE000))
        return 0;
    return len;
}
} // namespace

char32_t Cp850ToUnicode(std::uint8_t byte) {
    // The upper half is indexed from 0, so byte 0x80 reads entry 0 and byte 0xFF reads entry 127.
    return byte < 0x80 ? byte : UpperHalf[byte - 0x80];
}

std::optional<std::uint8_t> UnicodeToCp850(char32_t c) {
    if (c < 0x80) return static_cast<std::uint8_t>(c);
    // The search returns the first entry that matches.
    for (std::size_t i = 0; i < UpperHalf.size(); ++i)
        if (UpperHalf[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

std::string Cp850ToUtf8(std::string_view cp850) {
    std::string out;
    out.reserve(cp850.size());
    for (char ch : cp850)
        AppendUtf8(out, Cp850ToUnicode(static_cast<std::uint8_t>(ch)));
    return out;
}

std::string Utf8ToCp850(std::string_view utf8) {
    std::string out;
    // The output never outgrows the input, since every sequence of one to four bytes yields
    // exactly one byte.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0;
        std::size_t len = byte < 0x80 ? 1 : DecodeUtf8(utf8, i, c);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else if (len == 0) {
            out += static_cast<char>(byte); // already code page 850
            // Only the bad byte is consumed, so the byte after it is tried again as the start of a
            // sequence.
            len = 1;
        } else {
            auto mapped = UnicodeToCp850(c);
            // The whole valid sequence is consumed, even when it is replaced by '?'.
            out += static_cast<char>(mapped ? *mapped : '?');
        }
        i += len;
    }
    return out;
}

} // namespace display
