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
// Moves the two words under the look-ahead to the front, loads the rest of the buffer and
// returns the cursor moved with them. By value, so that a caller's cursor can stay in registers.
BitCursor RefillBits(ExtractorState& state, BitCursor cursor);

// 1 <= n <= 32.
inline std::uint32_t PeekBits(const BitCursor& cursor, int n) {
    return static_cast<std::uint32_t>(cursor.bits >> (64 - n));
}

// 0 <= n < the cursor's valid bits (so any n <= 32). When the offset passes a word boundary the
// next word comes in behind the valid bits; the word index then grows by one and so meets the
// refill point exactly.
inline void SkipBits(ExtractorState& state, BitCursor& cursor, int n) {
    cursor.bits <<= n;
    cursor.available -= n;
    if (cursor.available <= 32) {
        if (cursor.nextWord == static_cast<int>(kRefillWord) + 1)
            cursor = RefillBits(state, cursor);
        const std::uint64_t word = LoadLe32(state.bitBytes.data() + 4 * cursor.nextWord);
        cursor.bits |= word << (32 - cursor.available);
        cursor.available += 32;
        ++cursor.nextWord;
    }
}

// Several fields of one symbol may be read ahead and skipped together: `used` bits at the top of
// the cursor are taken but not skipped yet. One skip of their sum meets the same word loads and
// refill as skipping each field does.
//
// Makes sure that `n` more bits can be read behind `used` (skipping those first if need be).
inline void MakeRoom(ExtractorState& state, BitCursor& cursor, unsigned& used, unsigned n) {
    if (used + n >= static_cast<unsigned>(cursor.available)) {
        SkipBits(state, cursor, static_cast<int>(used));
        used = 0;
    }
}

// The n bits behind `used`, 1 <= n <= 32; MakeRoom(used, n) first.
inline std::uint32_t PeekBitsAfter(const BitCursor& cursor, unsigned used, int n) {
    return static_cast<std::uint32_t>((cursor.bits << used) >> (64 - n));
}

// True once no more packed data can come (the data area is read to its end, or the last fill got
// fewer bytes than it asked for because the package ended inside the area) and the cursor has
// passed the last word loaded and the look-ahead behind it: everything further would be decoded
// from stale bytes.
inline bool PackedDataUsedUp(const ExtractorState& state, const BitCursor& cursor) {
    const bool noMore = state.dataBytesLeft == 0 || cursor.loadedBytes < state.bitBytes.size();
    const std::uint64_t consumed =
        std::uint64_t(cursor.WordIndex()) * 32 + static_cast<std::uint64_t>(cursor.BitOffset());
    return noMore && consumed >= std::uint64_t(cursor.loadedBytes) * 8 + 32;
}

} // namespace ace
