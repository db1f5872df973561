// The codes the decoder derives from a list of lengths. It sorts (length, symbol) pairs with its
// own partition-exchange sort, whose order among equal lengths is part of the format, and hands
// out table entries shortest code first; the encoder must assign its codes the same way.
#pragma once

#include <cstdint>
#include <vector>

namespace ace {

struct LengthPair {
    std::uint8_t length;
    std::uint16_t symbol;
};

// Sorts pairs[0..n] into descending order of length with the decoder's own sort.
void SortLengths(LengthPair* pairs, int n);

struct BitCode {
    std::uint32_t bits = 0;
    std::uint8_t length = 0; // 0: the symbol cannot be sent
};

// Codes for symbols 0..lengths.size()-1 as a `tableBits`-wide decode table would read them.
// A lone symbol of nonzero length gets the one-bit code 0 (the decoder consumes one bit for it).
// Returns false when the lengths over-fill the table or exceed `tableBits`.
bool AssignCodes(int tableBits, const std::vector<std::uint8_t>& lengths,
                 std::vector<BitCode>& codes);

} // namespace ace
