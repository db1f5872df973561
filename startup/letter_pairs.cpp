#include "letter_pairs.h"

#include <cstdint>

std::string DecodeLetterPairs(std::string_view letters) {
    std::string bytes;
    bytes.reserve(letters.size() / 2);
    for (std::size_t i = 0; i + 1 < letters.size(); i += 2) {
        // 8-bit arithmetic: letters outside A..P still give some byte, never a fault.
        auto high = static_cast<std::uint8_t>(letters[i] - 'A');
        auto low = static_cast<std::uint8_t>(letters[i + 1] - 'A');
        bytes.push_back(static_cast<char>(static_cast<std::uint8_t>((high << 4) | low)));
    }
    return bytes;
}
