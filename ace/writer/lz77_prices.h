// How the LZ77 encoder prices its choices: costs in sixteenths of a bit, taken from the code
// lengths of the block before.
#pragma once

#include "ace/writer/lz77_symbols.h"

#include <cstddef>
#include <cstdint>

namespace ace {

inline constexpr int kBit = 16;
// What a symbol the last block's code did not have is taken to cost.
inline constexpr int kUnusedSymbolBits = 8;
// Added to every step of the optimal parse: among paths of equal price the one with fewer
// tokens wins, which keeps the codes of the next block short.
inline constexpr std::uint32_t kStepPrice = 1;
// Halves of a block get codes of their own when that pays, down to this many tokens.
inline constexpr std::size_t kSmallestSplitBlock = 1024;

inline Token LiteralToken(std::uint8_t byte) {
    return Token{byte, 0, 0, 0};
}

} // namespace ace
