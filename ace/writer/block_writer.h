// One block of a type-1 member: the main and length code tables, the 15-bit symbol count and the
// symbols themselves.
#pragma once

#include "ace/writer/bit_writer.h"
#include "ace/writer/lz77_symbols.h"

#include <array>
#include <cstdint>
#include <span>

namespace ace {

struct BlockCodeLengths {
    std::array<std::uint8_t, kMainSymbols> main{};
    std::array<std::uint8_t, kLengthSymbols> length{};
};

// Writes 1..kMaxBlockSymbols tokens as one block; returns the code lengths it used.
BlockCodeLengths WriteBlock(BitWriter& out, std::span<const Token> tokens);

} // namespace ace
