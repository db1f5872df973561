// Huffman code lengths from symbol frequencies, limited to a maximum length.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ace {

// Returns one length per symbol: 0 for symbols of frequency 0, 1 for a lone used symbol, else a
// complete prefix code whose longest length is at most `limit` and whose cost (the sum of
// frequency times length) is the least any such code has. Throws std::invalid_argument when
// `limit` is too short to give every used symbol a code of its own.
std::vector<std::uint8_t> HuffmanLengths(const std::vector<std::uint32_t>& frequencies, int limit);

// The same into `lengths`, which holds one entry per frequency.
void HuffmanLengths(std::span<const std::uint32_t> frequencies, int limit,
                    std::span<std::uint8_t> lengths);

} // namespace ace
