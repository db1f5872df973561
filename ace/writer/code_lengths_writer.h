// Sends a table of code lengths the way the decoder reads it: a 9-bit symbol count, a 4-bit base
// `lo`, a 4-bit pre-code size U, U+1 three-bit pre-code lengths, then the lengths as differences
// mod U through the pre-code, with symbol U standing for a run of 4..19 zero differences.
#pragma once

#include "ace/format_constants.h"
#include "ace/writer/bit_writer.h"

#include <cstdint>
#include <vector>

namespace ace {

// `lengths` describes symbols 0..lengths.size()-1 (at most 512 entries); at least one length must
// be nonzero and none may exceed 15 - 1. Picks the base, the pre-code size (up to a few above
// the smallest that holds the lengths), the pre-code and the split of zero differences into runs
// that cost fewest bits.
void WriteCodeLengths(BitWriter& out, const std::vector<std::uint8_t>& lengths);

// The number of bits WriteCodeLengths writes for `lengths`.
std::uint64_t CodeLengthsBits(const std::vector<std::uint8_t>& lengths);

// How WriteCodeLengths would send `lengths`: the base, the pre-code size and lengths (U+1 of
// them; 0 for a difference it never sends) and the total bits.
struct CodeLengthsEncoding {
    int lo = 0, u = 0;
    std::vector<std::uint8_t> preLengths;
    std::uint64_t bits = 0;
};
CodeLengthsEncoding ChooseCodeLengthsEncoding(const std::vector<std::uint8_t>& lengths);

} // namespace ace
