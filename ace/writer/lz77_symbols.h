// The symbols of a type-1 member: literals 0-255, repeat distances 256-259, new distance classes
// 260-282 on the main code; match lengths less their bonus on the length code.
#pragma once

#include "ace/format_constants.h"

#include <bit>
#include <cstdint>

namespace ace {

// One coded step: a literal (mainSymbol < 256) or a copy with its distance bits and length symbol.
struct Token {
    std::uint16_t mainSymbol;
    std::uint8_t lengthSymbol;
    std::uint8_t extraBitCount;
    std::uint32_t extraBits;
};

// d is the copy distance less one, as sent.
constexpr int NewDistanceBonus(std::uint32_t d) {
    return d <= 255 ? 2 : d <= 8191 ? 3 : 4;
}
constexpr int RepeatBonus(int entry) {
    return entry <= 1 ? 2 : 3;
}
// Class k: 0 and 1 stand for themselves, k >= 2 covers 2^(k-1)..2^k-1 with k-1 extra bits.
constexpr int DistanceClass(std::uint32_t d) {
    return d < 2 ? static_cast<int>(d) : std::bit_width(d);
}

} // namespace ace
