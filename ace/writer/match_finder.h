// Hash chains over a byte stream: for a position, the earlier positions whose next four bytes hash
// alike, nearest first, no farther back than the window allows. The stream is seen through a
// buffer that slides along it; positions are the buffer's.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace ace {

constexpr std::size_t kWindowSize = std::size_t{1} << 20;
// The farthest copy we send; the decoder's window holds this many bytes behind its position.
constexpr std::size_t kMaxCopyDistance = kWindowSize - 1;

// Slots for the positions of a stream, one per position modulo this count: a power of two no
// larger than the window, and no larger than a small stream needs (distances never reach past
// its start).
inline std::size_t PositionSlots(std::uint64_t streamSize) {
    const std::uint64_t wanted =
        std::min<std::uint64_t>(std::max<std::uint64_t>(streamSize, 64), kWindowSize);
    return std::bit_ceil(static_cast<std::size_t>(wanted));
}

// Moves links to buffer positions down by `shift` (a multiple of the slot count, so that every
// position keeps its slot); a link to a dropped position becomes -1, which ends its chain.
inline void SlideLinks(std::span<std::int32_t> links, std::size_t shift) {
    const auto s = static_cast<std::int32_t>(shift);
    for (auto& link : links)
        link = link >= s ? link - s : -1;
}

// Length of the common run of data[a..] and data[b..], at most `limit` bytes.
inline std::size_t CommonLength(const std::uint8_t* data, std::size_t a, std::size_t b,
                                std::size_t limit) {
    std::size_t length = 0;
    while (length + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, data + a + length, 8);
        std::memcpy(&y, data + b + length, 8);
        if (x != y) return length + (std::countr_zero(x ^ y) >> 3);
        length += 8;
    }
    while (length < limit && data[a + length] == data[b + length])
        ++length;
    return length;
}

class MatchFinder {
public:
    // `streamSize`: the whole stream's length, which bounds the chain memory for small streams.
    explicit MatchFinder(std::uint64_t streamSize);

    // The bytes loaded so far; the buffer may grow but not move without Slide.
    void SetStream(std::span<const std::uint8_t> stream) { stream_ = stream; }

    // The buffer dropped its first `shift` bytes (a multiple of kWindowSize): positions move
    // down by as much, and chain links to the dropped bytes end their chains.
    void Slide(std::size_t shift);

    // Calls `consider(distance, length)` for candidates at `pos` (each longer than the previous
    // one offered), at most `depth` chain steps, stopping once a candidate reaches `niceLength`.
    // Lengths are capped at `maxLength`. Inserts every position up to and including `pos`.
    template <typename Consider>
    void Search(std::size_t pos, std::size_t maxLength, int depth, std::size_t niceLength,
                Consider&& consider);

    // Inserts every position before `pos` that is not in the chains yet.
    void InsertUpTo(std::size_t pos);

    // Length of the common run of stream[a..] and stream[b..], a < b, at most `limit`.
    std::size_t CommonLength(std::size_t a, std::size_t b, std::size_t limit) const {
        return ace::CommonLength(stream_.data(), a, b, limit);
    }

private:
    static constexpr int kHashBits = 17;
    std::uint32_t HashAt(std::size_t pos) const;

    std::span<const std::uint8_t> stream_;
    std::vector<std::int32_t> head_;
    std::vector<std::int32_t> prev_;
    std::size_t prevMask_;
    std::size_t maxDistance_;
    std::size_t nextInsert_ = 0;
};

template <typename Consider>
void MatchFinder::Search(std::size_t pos, std::size_t maxLength, int depth, std::size_t niceLength,
                         Consider&& consider) {
    InsertUpTo(pos);
    if (pos + 4 > stream_.size() || maxLength < 4) {
        InsertUpTo(pos + 1);
        return;
    }
    const std::uint32_t hash = HashAt(pos);
    std::int32_t candidate = head_[hash];
    if (nextInsert_ == pos) {
        prev_[pos & prevMask_] = candidate;
        head_[hash] = static_cast<std::int32_t>(pos);
        ++nextInsert_;
    }
    const std::uint8_t* data = stream_.data();
    std::size_t best = 3;
    while (candidate >= 0 && depth-- > 0) {
        const std::size_t c = static_cast<std::size_t>(candidate);
        if (c >= pos) {
            candidate = prev_[c & prevMask_];
            continue;
        }
        const std::size_t distance = pos - c;
        if (distance > maxDistance_) break;
        if (data[c + best] == data[pos + best]) {
            const std::size_t length = CommonLength(c, pos, maxLength);
            if (length > best) {
                best = length;
                consider(distance, length);
                if (length >= niceLength || length >= maxLength) break;
            }
        }
        candidate = prev_[c & prevMask_];
    }
}

} // namespace ace
