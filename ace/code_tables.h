// Building the direct lookup tables of the block codes from their code lengths.
#pragma once

#include "ace/extractor_state.h"

#include <cstdint>

namespace ace {

// Sorts positions 0..n of parallel (length, symbol) arrays into descending order of length. The
// encoder assigns its codes through this same sort, so both sides agree on every tie.
void SortLengthPairs(std::uint8_t* lengths, std::uint16_t* symbols, int n);

// Sorts positions 0..n of the sorting space into descending order of length. The tie order of
// this partition-exchange sort decides which codes the symbols get, so it must stay as it is.
void SortLengths(ExtractorState& state, int n);

// Builds a `bits`-wide table for symbols 0..n. A code with fewer than two used symbols gives its
// first sorted symbol length 1. Fails on an over-full code (or a length above `bits`); entries
// the build does not reach keep what they held.
bool BuildDecodeTable(ExtractorState& state, int bits, int n, std::uint8_t* lengths,
                      std::uint16_t* table);

} // namespace ace
