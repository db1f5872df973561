// How far the bytes at a position match those a distance back, for a parse that asks this at
// position after position for the same few distances: inside a long copy (a run of zeros, a
// repeated table) each position would otherwise compare the whole copy again. A long match
// found is remembered with where it stopped, and a later question at the same distance that
// falls inside it starts comparing there. Short matches, nearly all of them, are not worth
// remembering. The answers are those of CommonLength.
#pragma once

#include "ace/writer/match_finder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ace {

class LongMatchMemo {
public:
    // Forgets everything: for other bytes, or the same ones moved.
    void Clear() { slots_.fill(Slot{}); }

    // CommonLength(data, at - distance, at, limit), for distance >= 1.
    std::size_t Length(const std::uint8_t* data, std::size_t at, std::size_t distance,
                       std::size_t limit) {
        // Most matches end within their first eight bytes: those are answered as CommonLength
        // would, without a look at the memo.
        if (limit < 8) return CommonLength(data, at - distance, at, limit);
        std::uint64_t x, y;
        std::memcpy(&x, data + at - distance, 8);
        std::memcpy(&y, data + at, 8);
        if (x != y) return std::countr_zero(x ^ y) >> 3;
        return Longer(data, at, distance, limit);
    }

private:
    // Length() for a match of eight bytes or more.
    std::size_t Longer(const std::uint8_t* data, std::size_t at, std::size_t distance,
                       std::size_t limit) {
        Slot& s = slots_[distance & (kSlots - 1)];
        std::size_t known = 8;
        // Unsigned: `at` lies in [from, end].
        if (s.distance == distance && at - s.from <= s.end - s.from) {
            known = std::max(known, s.end - at);
            if (known >= limit) return limit;
            if (s.stopped && known > 8) return known;
        }
        const std::size_t length =
            known + CommonLength(data, at - distance + known, at + known, limit - known);
        if (length >= kWorthKeeping) s = Slot{distance, at, at + length, length < limit};
        return length;
    }

    static constexpr std::size_t kSlots = 8;
    static constexpr std::size_t kWorthKeeping = 32;

    // Bytes [from, end) match those `distance` back; `stopped`: the byte at `end` does not.
    struct Slot {
        std::size_t distance = 0;
        std::size_t from = 0, end = 0;
        bool stopped = false;
    };
    std::array<Slot, kSlots> slots_{};
};

} // namespace ace
