// The one bit reader of type-1 members: little-endian 32-bit words whose bits are consumed from
// the most significant end. Every reader of packed bits (code lengths, symbols, distance bits)
// goes through these functions on one BitCursor; the symbol loop keeps that cursor in a local
// for speed and hands the same local to the table reading.
#pragma once

#include "ace/byte_order.h"
#include "ace/extractor_state.h"

#include <cstdint>

namespace ace {

// Loads the buffer from the member's data area (at member start).
void FillBits(ExtractorState& state, BitCursor& cursor);
// Moves the two words under the look-ahead to the front and loads the rest of the buffer.
void RefillBits(ExtractorState& state, BitCursor& cursor);

inline std::uint32_t PeekBits(const BitCursor& cursor, int n) {
    return cursor.lookAhead >> (32 - n);
}

// 0 <= n <= 31: the word index grows by at most one and so meets the refill point exactly.
inline void SkipBits(ExtractorState& state, BitCursor& cursor, int n) {
    cursor.bitOffset += n;
    cursor.wordIndex += cursor.bitOffset >> 5;
    cursor.bitOffset &= 31;
    if (cursor.wordIndex == static_cast<int>(kRefillWord)) RefillBits(state, cursor);
    // Words I and I + 1 as one 64-bit value, shifted: no branch for a zero offset. I stays below
    // the refill word, so word I + 1 lies in the buffer.
    const std::uint8_t* p = state.bitBytes.data() + 4 * cursor.wordIndex;
    const std::uint64_t pair = (std::uint64_t{LoadLe32(p)} << 32) | LoadLe32(p + 4);
    cursor.lookAhead = static_cast<std::uint32_t>((pair << cursor.bitOffset) >> 32);
}

// True once the member's data area is read to its end and the cursor has passed the last word
// loaded and the look-ahead behind it: everything further would be decoded from stale bytes.
inline bool PackedDataUsedUp(const ExtractorState& state, const BitCursor& cursor) {
    const std::uint64_t consumed =
        std::uint64_t(cursor.wordIndex) * 32 + static_cast<std::uint64_t>(cursor.bitOffset);
    return state.dataBytesLeft == 0 && consumed >= std::uint64_t(cursor.loadedBytes) * 8 + 32;
}

} // namespace ace
