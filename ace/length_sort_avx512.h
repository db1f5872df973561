// The sort of the code lengths (SortLengthPairs) with the compress and expand instructions of
// processors with AVX-512 VBMI2: each partition's exchanges done at once, 32 pairs a register.
#pragma once

#include <cstdint>

namespace ace {

// Whether this processor has the instructions SortLengthPairsAvx512 needs.
bool HaveAvx512LengthSort();

// Sorts positions 0..n (n > 0) as SortLengthPairs does, with the same tie order, and returns true;
// returns false, touching nothing, for what it does not take: n of 512 or more, or a length of 128
// or more. Only where HaveAvx512LengthSort().
bool SortLengthPairsAvx512(std::uint8_t* lengths, std::uint16_t* symbols, int n);

// How a table entry is made from a symbol and its length: the symbol above `shift` bits, and below
// them the length plus, for a symbol above `extraAbove`, symbol - extraAbove.
struct EntryLayout {
    unsigned shift;
    unsigned extraAbove;
};

// For a complete code over symbols 0..n (0 < n < 512) whose lengths are at most `bits` (at most
// 15): fills entries 0 to 2^depth - 1 of `table`, depth being the longest length, as LayOutTable
// lays the code out at that depth (the lengths sorted as SortLengthPairs sorts them), and returns
// true. False, touching nothing, for any other code. Only where HaveAvx512LengthSort().
bool BuildCompleteTableAvx512(const std::uint8_t* lengths, int n, int bits, EntryLayout layout,
                              std::uint16_t* table, int& depth);

} // namespace ace
