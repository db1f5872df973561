// Binary trees over a byte stream, for the optimal parse: every position is the root of the tree
// of earlier positions whose next four bytes hash alike, ordered by the bytes that follow them,
// newest on top. One walk from the root both inserts the position and meets its candidates in
// order of growing distance, narrowing to the longest matches in a few steps where a hash chain
// would visit every earlier occurrence. A side table of three-byte heads finds the short copies
// at short distance that the format allows. Positions are those of the sliding buffer, as in
// MatchFinder.
#pragma once

#include "ace/writer/large_page_allocator.h"
#include "ace/writer/match_finder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace ace {

class TreeMatchFinder {
public:
    explicit TreeMatchFinder(std::uint64_t streamSize);

    void SetStream(std::span<const std::uint8_t> stream) { stream_ = stream; }
    // The buffer dropped its first `shift` bytes (a multiple of kWindowSize).
    void Slide(std::size_t shift);

    // Inserts `pos` (and any position before it not inserted yet) and calls
    // `consider(distance, length)` for its candidates, each longer than the one before and the
    // nearest of that length among those met; at most `depth` tree steps. Lengths are capped at
    // `maxLength`; a candidate reaching `niceLength` ends the walk.
    template <typename Consider>
    void Search(std::size_t pos, std::size_t maxLength, int depth, std::size_t niceLength,
                Consider&& consider);

    // Warms the caches for a search at `pos` soon after: its root node now, the head of the
    // position after it for the next call.
    void Prefetch(std::size_t pos) const {
        if (stream_.size() - pos < 5) return;
        __builtin_prefetch(&head_[HashAt(pos + 1)]);
        __builtin_prefetch(&shortHead_[ShortHashAt(pos)]);
        const std::int32_t root = head_[HashAt(pos)];
        if (root == kNone) return;
        __builtin_prefetch(&children_[2 * (static_cast<std::size_t>(root) & mask_)]);
        __builtin_prefetch(stream_.data() + root);
    }

    // Offers the root of `pos`'s tree if it shares four bytes or more with `pos`, without
    // inserting `pos` (nor the positions before it that were not inserted yet).
    template <typename Consider>
    void Probe(std::size_t pos, std::size_t maxLength, Consider&& consider);

    // Inserts every position before `pos` that is not in the trees yet, looking no deeper than
    // `depth` steps for each.
    void InsertUpTo(std::size_t pos, int depth);

    std::size_t CommonLength(std::size_t a, std::size_t b, std::size_t limit) const {
        return ace::CommonLength(stream_.data(), a, b, limit);
    }

private:
    static constexpr int kHashBits = 18;
    static constexpr int kShortHashBits = 14;
    static constexpr std::int32_t kNone = -1;
    // Distances a three-byte copy may have (a longer distance needs four bytes or more).
    static constexpr std::size_t kShortCopyReach = 8192;

    std::uint32_t HashAt(std::size_t pos) const {
        std::uint32_t v;
        std::memcpy(&v, stream_.data() + pos, 4);
        return (v * 2654435761u) >> (32 - kHashBits);
    }
    std::uint32_t ShortHashAt(std::size_t pos) const {
        std::uint32_t v;
        std::memcpy(&v, stream_.data() + pos, 4);
        return ((v & 0xFFFFFFu) * 2654435761u) >> (32 - kShortHashBits);
    }
    // One walk: inserts `pos` with tree compares up to `treeLength` bytes, offering candidates
    // when `consider` is set.
    template <typename Consider>
    void Walk(std::size_t pos, std::size_t treeLength, std::size_t maxLength, int depth,
              Consider&& consider);

    std::span<const std::uint8_t> stream_;
    std::vector<std::int32_t, LargePageAllocator<std::int32_t>> head_;
    std::vector<std::int32_t> shortHead_;
    // Per position (modulo the window) its two subtrees: [2p] bytes that sort lower, [2p+1] higher.
    std::vector<std::int32_t, LargePageAllocator<std::int32_t>> children_;
    std::size_t mask_;
    std::size_t maxDistance_;
    std::size_t nextInsert_ = 0;
    std::size_t niceLength_ = 64; // compare length of the last search, used for bare inserts
};

template <typename Consider>
void TreeMatchFinder::Walk(std::size_t pos, std::size_t treeLength, std::size_t maxLength,
                           int depth, Consider&& consider) {
    const std::uint8_t* data = stream_.data();
    const std::uint32_t hash = HashAt(pos);
    std::int32_t current = head_[hash];
    head_[hash] = static_cast<std::int32_t>(pos);
    std::int32_t* lower = &children_[2 * (pos & mask_)];
    std::int32_t* higher = lower + 1;
    // Bytes shared with the nearest lower and higher boundary met so far: every node below
    // shares at least the smaller of the two.
    std::size_t lowerLength = 0, higherLength = 0;
    std::size_t best = 0;
    while (current != kNone) {
        const auto c = static_cast<std::size_t>(current);
        const std::size_t distance = pos - c;
        if (distance > maxDistance_ || depth-- <= 0) break;
        std::int32_t* pair = &children_[2 * (c & mask_)];
        std::size_t length = std::min(lowerLength, higherLength);
        length += ace::CommonLength(data, c + length, pos + length, treeLength - length);
        if (length > best) {
            best = length;
            consider(distance, std::min(length, maxLength));
        }
        if (length >= treeLength) {
            // Equal as far as we compare: `pos` takes the node's place and its subtrees.
            *lower = pair[0];
            *higher = pair[1];
            return;
        }
        if (data[c + length] < data[pos + length]) {
            *lower = current;
            lower = &pair[1];
            current = *lower;
            lowerLength = length;
        } else {
            *higher = current;
            higher = &pair[0];
            current = *higher;
            higherLength = length;
        }
    }
    *lower = kNone;
    *higher = kNone;
}

template <typename Consider>
void TreeMatchFinder::Search(std::size_t pos, std::size_t maxLength, int depth,
                             std::size_t niceLength, Consider&& consider) {
    InsertUpTo(pos, depth);
    niceLength_ = niceLength;
    const std::size_t available = stream_.size() - pos;
    if (available < 4 || nextInsert_ != pos) {
        if (nextInsert_ <= pos) nextInsert_ = pos + 1;
        return;
    }
    std::size_t best = 0;
    if (maxLength >= 3) {
        // Three-byte copies pay only near; the tree needs four equal bytes.
        const std::uint32_t shortHash = ShortHashAt(pos);
        const std::int32_t near = shortHead_[shortHash];
        shortHead_[shortHash] = static_cast<std::int32_t>(pos);
        if (near != kNone && pos - static_cast<std::size_t>(near) < kShortCopyReach) {
            const auto c = static_cast<std::size_t>(near);
            const std::size_t length = CommonLength(c, pos, 3);
            if (length == 3) {
                best = 3;
                consider(pos - c, std::size_t{3});
            }
        }
    }
    const std::size_t treeLength = std::min(niceLength, available);
    Walk(pos, treeLength, maxLength, depth, [&](std::size_t distance, std::size_t length) {
        if (length > best) {
            best = length;
            consider(distance, length);
        }
    });
    ++nextInsert_;
}

template <typename Consider>
void TreeMatchFinder::Probe(std::size_t pos, std::size_t maxLength, Consider&& consider) {
    if (nextInsert_ <= pos) nextInsert_ = pos + 1;
    if (stream_.size() - pos < 4 || maxLength < 4) return;
    const std::int32_t root = head_[HashAt(pos)];
    if (root == kNone || static_cast<std::size_t>(root) >= pos) return;
    const auto c = static_cast<std::size_t>(root);
    if (pos - c > maxDistance_) return;
    const std::size_t length = CommonLength(c, pos, maxLength);
    if (length >= 4) consider(pos - c, length);
}

} // namespace ace
