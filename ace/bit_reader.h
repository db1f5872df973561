// The one bit reader of type-1 members: little-endian 32-bit words whose bits are consumed from
// the most significant end. Every reader of packed bits (code lengths, symbols, distance bits)
// goes through these functions on one BitCursor; the symbol loop keeps that cursor in a local
// for speed and hands the same local to the table reading.
//
// The words are kept twice: as read (the buffer whose refills the format fixes) and with the
// bytes of each word turned around, so that the stream's bits follow each other byte by byte and
// any eight bytes can be loaded at once.
#pragma once

#include "ace/byte_order.h"
#include "ace/extractor_state.h"

#include <cstdint>
#include <cstring>

namespace ace {

// The buffer is refilled once the reader reaches this bit, the start of the refill word.
inline constexpr std::uint32_t kRefillBit = 32 * kRefillWord;
// Below this byte of `next` the reader cannot have reached the refill word.
inline constexpr std::int32_t kRefillCheckByte = 4 * kRefillWord;
// After TopUpBits at least this many bits are valid.
inline constexpr int kTopUpBits = 56;

// Loads the buffer from the member's data area (at member start).
void FillBits(ExtractorState& state, BitCursor& cursor);
// Moves the two words at the refill word to the front, loads the rest of the buffer and returns
// the cursor moved with them, topped up. By value, so that a caller's cursor can stay in
// registers.
BitCursor RefillBits(ExtractorState& state, BitCursor cursor);

inline std::uint64_t LoadBe64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

// Brings in whole bytes behind the valid bits until at least kTopUpBits are valid. Only while the
// reader is before the refill word: the bytes it then makes valid all lie in the buffer.
[[gnu::always_inline]] inline void TopUpBits(const std::uint8_t* stream, BitCursor& cursor) {
    cursor.bits |= LoadBe64(stream + cursor.next) >> cursor.available;
    cursor.next += (63 - cursor.available) >> 3;
    cursor.available |= kTopUpBits;
}

inline bool AtRefillWord(const BitCursor& cursor) {
    return cursor.next >= kRefillCheckByte && cursor.Consumed() >= kRefillBit;
}

// Tops up, refilling the buffer first when the reader has reached the refill word.
[[gnu::always_inline]] inline void EnsureBits(ExtractorState& state, BitCursor& cursor) {
    if (AtRefillWord(cursor)) [[unlikely]]
        cursor = RefillBits(state, cursor);
    else
        TopUpBits(state.bitStream.data(), cursor);
}

// 1 <= n <= 32, n <= the valid bits.
inline std::uint32_t PeekBits(const BitCursor& cursor, int n) {
    return static_cast<std::uint32_t>(cursor.bits >> (64 - n));
}

// 0 <= n <= the valid bits; afterwards at least 32 bits are valid.
inline void SkipBits(ExtractorState& state, BitCursor& cursor, int n) {
    cursor.bits <<= n;
    cursor.available -= n;
    if (cursor.available < 32) EnsureBits(state, cursor);
}

// True once no more packed data can come (the data area is read to its end, or the last fill got
// fewer bytes than it asked for because the package ended inside the area) and the cursor has
// passed the last word loaded and the look-ahead behind it: everything further would be decoded
// from stale bytes.
inline bool PackedDataUsedUp(const ExtractorState& state, const BitCursor& cursor) {
    const bool noMore = state.dataBytesLeft == 0 || cursor.loadedBytes < state.bitBytes.size();
    return noMore && std::uint64_t{cursor.Consumed()} >= std::uint64_t(cursor.loadedBytes) * 8 + 32;
}

} // namespace ace
