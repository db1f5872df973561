// The codes the decoder derives from a list of lengths. The layout of its lookup table (sort
// order among equal lengths, shortest codes first, the lone-symbol rule) is shared with the
// decoder through LayOutTable, so the writer's codes are the decoder's by construction.
#pragma once

#include <cstdint>
#include <vector>

namespace ace {

struct BitCode {
    std::uint32_t bits = 0;
    std::uint8_t length = 0; // 0: the symbol cannot be sent
};

// Codes for symbols 0..lengths.size()-1 as a `tableBits`-wide decode table reads them. Returns
// false when the lengths over-fill the table or exceed `tableBits`, and for a lone used symbol
// longer than one bit: the decoder consumes one bit for it but matches it only when all its
// length's bits are zero, so it cannot be sent as a code of its own.
bool AssignCodes(int tableBits, const std::vector<std::uint8_t>& lengths,
                 std::vector<BitCode>& codes);

} // namespace ace
