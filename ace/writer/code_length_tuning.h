// Code lengths chosen for what a block costs in all: the table that sends them plus the symbols
// they code. Huffman lengths are the cheapest for the symbols alone; a table costs less when
// neighbouring symbols share a length, so rare symbols may take their neighbour's length, unused
// symbols between used ones may take a length of their own (they only take code space), and
// code space left free may shorten frequent symbols.
#pragma once

#include <cstdint>
#include <vector>

namespace ace {

// `lengths` (cut after the last used symbol) must form a prefix code with at least two used
// symbols, none longer than `maxLength`; `frequencies` covers at least as many symbols. Returns
// lengths whose table bits plus symbol bits are no more than those of `lengths`, still within
// `maxLength`, with Kraft's sum at most 1 and every used symbol coded.
std::vector<std::uint8_t> TuneCodeLengths(const std::vector<std::uint32_t>& frequencies,
                                          std::vector<std::uint8_t> lengths, int maxLength);

// Table bits plus symbol bits of `lengths` for these frequencies.
std::uint64_t TotalCodeBits(const std::vector<std::uint32_t>& frequencies,
                            const std::vector<std::uint8_t>& lengths);

} // namespace ace
