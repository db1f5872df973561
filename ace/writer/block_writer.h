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

// What WriteBlock would write for these tokens, in bits.
std::uint64_t BlockBits(std::span<const Token> tokens);

// Writes the tokens as one block, or splits them in halves (recursively, down to blocks of
// `smallest` tokens) where the statistics change enough for new codes to pay; returns the code
// lengths of the last block.
BlockCodeLengths WriteSplitBlocks(BitWriter& out, std::span<const Token> tokens,
                                  std::size_t smallest);

} // namespace ace
