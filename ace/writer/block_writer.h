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

// Writes 1..kMaxBlockSymbols tokens as one block with the code lengths that cost fewest bits
// in all (tables and symbols); returns them. Unused symbols may have a length there.
BlockCodeLengths WriteBlock(BitWriter& out, std::span<const Token> tokens);

// The bits of these tokens as one block with plain Huffman codes: a quick bound that WriteBlock,
// which also weighs shorter length limits and tunes the codes against their tables, never
// exceeds.
std::uint64_t BlockBits(std::span<const Token> tokens);

// Writes the tokens as one block, or splits them where that pays most (at one of a few evenly
// spaced points, recursively, down to blocks of `smallest` tokens); returns the code lengths of
// the last block.
BlockCodeLengths WriteSplitBlocks(BitWriter& out, std::span<const Token> tokens,
                                  std::size_t smallest);

} // namespace ace
