// Huffman code lengths from symbol frequencies, limited to a maximum length.
#pragma once

#include <cstdint>
#include <vector>

namespace ace {

// Returns one length per symbol: 0 for symbols of frequency 0, 1 for a lone used symbol, else a
// complete prefix code whose longest length is at most `limit`. The frequencies are flattened
// until the tree fits, which costs little because it only touches the rarest symbols.
std::vector<std::uint8_t> HuffmanLengths(const std::vector<std::uint32_t>& frequencies, int limit);

} // namespace ace
