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

    // Does what Search(pos, maxLengthA, ...) and then Search(pos + 1, maxLengthB, ...) would,
    // offering pos's candidates to `considerA` and pos + 1's to `considerB`, with the two tree
    // walks taken a step each in turn: the two trees are apart, so the fetches of one overlap
    // those of the other. Returns false, having done nothing, where the two cannot be walked
    // side by side.
    template <typename ConsiderA, typename ConsiderB>
    bool SearchTwo(std::size_t pos, std::size_t maxLengthA, std::size_t maxLengthB, int depth,
                   std::size_t niceLength, ConsiderA&& considerA, ConsiderB&& considerB);
    // InsertUpTo(pos + 2, depth) where pos is the next position to insert, the two walks side by
    // side as in SearchTwo; false, having done nothing, where that cannot be.
    bool InsertTwo(std::size_t pos, int depth);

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
    // A walk under way: StartWalk makes `pos` its tree's root, each Step goes one node down and
    // returns false once the walk is over and its links closed.
    struct Walker {
        std::size_t pos, treeLength;
        std::int32_t current;
        std::int32_t* lower;
        std::int32_t* higher;
        // Bytes shared with the nearest lower and higher boundary met so far: every node below
        // shares at least the smaller of the two.
        std::size_t lowerLength = 0, higherLength = 0;
        std::size_t best = 0;
        int depth;
    };
    Walker StartWalk(std::size_t pos, std::size_t treeLength, int depth);
    template <typename Consider> bool Step(Walker& w, std::size_t maxLength, Consider&& consider);
    // Whether pos and pos + 1 can be walked side by side: their trees differ, and pos + 1's
    // slot (whose last holder pos's walk could still meet) belongs to no node of pos's tree.
    bool CanWalkTwo(std::size_t pos) const;
    // The three-byte copy of Search, when there is one; makes `pos` its head. Returns its length.
    template <typename Consider> std::size_t ShortCopy(std::size_t pos, Consider&& consider);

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

[[gnu::always_inline]] inline TreeMatchFinder::Walker
TreeMatchFinder::StartWalk(std::size_t pos, std::size_t treeLength, int depth) {
    const std::uint32_t hash = HashAt(pos);
    Walker w;
    w.pos = pos;
    w.treeLength = treeLength;
    w.current = head_[hash];
    head_[hash] = static_cast<std::int32_t>(pos);
    w.lower = &children_[2 * (pos & mask_)];
    w.higher = w.lower + 1;
    w.depth = depth;
    return w;
}

template <typename Consider>
[[gnu::always_inline]] inline bool TreeMatchFinder::Step(Walker& w, std::size_t maxLength,
                                                         Consider&& consider) {
    const auto c = static_cast<std::size_t>(w.current);
    const std::size_t distance = w.pos - c;
    if (w.current == kNone || distance > maxDistance_ || w.depth-- <= 0) {
        *w.lower = kNone;
        *w.higher = kNone;
        return false;
    }
    const std::uint8_t* data = stream_.data();
    std::int32_t* pair = &children_[2 * (c & mask_)];
    std::size_t length = std::min(w.lowerLength, w.higherLength);
    length += ace::CommonLength(data, c + length, w.pos + length, w.treeLength - length);
    if (length > w.best) {
        w.best = length;
        consider(distance, std::min(length, maxLength));
    }
    if (length >= w.treeLength) {
        // Equal as far as we compare: `pos` takes the node's place and its subtrees.
        *w.lower = pair[0];
        *w.higher = pair[1];
        return false;
    }
    if (data[c + length] < data[w.pos + length]) {
        *w.lower = w.current;
        w.lower = &pair[1];
        w.current = *w.lower;
        w.lowerLength = length;
    } else {
        *w.higher = w.current;
        w.higher = &pair[0];
        w.current = *w.higher;
        w.higherLength = length;
    }
    return true;
}

template <typename Consider>
void TreeMatchFinder::Walk(std::size_t pos, std::size_t treeLength, std::size_t maxLength,
                           int depth, Consider&& consider) {
    Walker w = StartWalk(pos, treeLength, depth);
    while (Step(w, maxLength, consider)) {
    }
}

inline bool TreeMatchFinder::CanWalkTwo(std::size_t pos) const {
    const std::uint32_t hash = HashAt(pos);
    if (HashAt(pos + 1) == hash) return false;
    const std::size_t slots = mask_ + 1;
    return pos + 1 < slots || HashAt(pos + 1 - slots) != hash;
}

template <typename Consider>
std::size_t TreeMatchFinder::ShortCopy(std::size_t pos, Consider&& consider) {
    // Three-byte copies pay only near; the tree needs four equal bytes.
    const std::uint32_t shortHash = ShortHashAt(pos);
    const std::int32_t near = shortHead_[shortHash];
    shortHead_[shortHash] = static_cast<std::int32_t>(pos);
    if (near == kNone || pos - static_cast<std::size_t>(near) >= kShortCopyReach) return 0;
    const auto c = static_cast<std::size_t>(near);
    if (CommonLength(c, pos, 3) != 3) return 0;
    consider(pos - c, std::size_t{3});
    return 3;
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
    std::size_t best = maxLength >= 3 ? ShortCopy(pos, consider) : 0;
    const std::size_t treeLength = std::min(niceLength, available);
    Walk(pos, treeLength, maxLength, depth, [&](std::size_t distance, std::size_t length) {
        if (length > best) {
            best = length;
            consider(distance, length);
        }
    });
    ++nextInsert_;
}

template <typename ConsiderA, typename ConsiderB>
bool TreeMatchFinder::SearchTwo(std::size_t pos, std::size_t maxLengthA, std::size_t maxLengthB,
                                int depth, std::size_t niceLength, ConsiderA&& considerA,
                                ConsiderB&& considerB) {
    const std::size_t available = stream_.size() - pos;
    if (nextInsert_ != pos || available < 5 || maxLengthA < 3 || maxLengthB < 3 || !CanWalkTwo(pos))
        return false;
    niceLength_ = niceLength;
    std::size_t bestA = ShortCopy(pos, considerA);
    std::size_t bestB = ShortCopy(pos + 1, considerB);
    Walker a = StartWalk(pos, std::min(niceLength, available), depth);
    Walker b = StartWalk(pos + 1, std::min(niceLength, available - 1), depth);
    const auto offerA = [&](std::size_t distance, std::size_t length) {
        if (length <= bestA) return;
        bestA = length;
        considerA(distance, length);
    };
    const auto offerB = [&](std::size_t distance, std::size_t length) {
        if (length <= bestB) return;
        bestB = length;
        considerB(distance, length);
    };
    bool moreA = true, moreB = true;
    while (moreA && moreB) {
        moreA = Step(a, maxLengthA, offerA);
        moreB = Step(b, maxLengthB, offerB);
    }
    while (moreA)
        moreA = Step(a, maxLengthA, offerA);
    while (moreB)
        moreB = Step(b, maxLengthB, offerB);
    nextInsert_ = pos + 2;
    return true;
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
