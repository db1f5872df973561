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

} // namespace ace
