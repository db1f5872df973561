/*
 * Sets up and advances the trees of TreeMatchFinder. The constructor gives each position slot two
 * child links and caps distances one below the slot count. Slide rebases the heads, short heads
 * and children together. InsertUpTo and InsertTwo only insert: they walk with maxLength 0, drop
 * every candidate, and compare up to niceLength_ from the last Search.
 */
#include "ace/writer/tree_match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ace {

TreeMatchFinder::TreeMatchFinder(std::uint64_t streamSize)
    : head_(std::size_t{1} << kHashBits, kNone),
      shortHead_(std::size_t{1} << kShortHashBits, kNone) {
    const std::size_t size = PositionSlots(streamSize);
    children_.assign(2 * size, kNone);
    mask_ = size - 1;
    maxDistance_ = std::min(kMaxCopyDistance, size - 1);
}

void TreeMatchFinder::Slide(std::size_t shift) {
    SlideLinks(head_, shift);
    SlideLinks(shortHead_, shift);
    SlideLinks(children_, shift);
    nextInsert_ -= shift;
}

void TreeMatchFinder::InsertUpTo(std::size_t pos, int depth) {
    const std::size_t size = stream_.size();
    for (; nextInsert_ < pos; ++nextInsert_) {
        const std::size_t p = nextInsert_;
        if (size - p < 4) continue; // the tail cannot be hashed
        shortHead_[ShortHashAt(p)] = static_cast<std::int32_t>(p);
        Walk(p, std::min(niceLength_, size - p), 0, depth, [](std::size_t, std::size_t) {});
    }
}

bool TreeMatchFinder::InsertTwo(std::size_t pos, int depth) {
    const std::size_t available = stream_.size() - pos;
    // Five bytes are needed so that pos + 1 still has four to hash.
    if (nextInsert_ != pos || available < 5 || !CanWalkTwo(pos)) return false;
    shortHead_[ShortHashAt(pos)] = static_cast<std::int32_t>(pos);
    shortHead_[ShortHashAt(pos + 1)] = static_cast<std::int32_t>(pos + 1);
    const auto ignore = [](std::size_t, std::size_t) {};
    Walker a = StartWalk(pos, std::min(niceLength_, available), depth);
    Walker b = StartWalk(pos + 1, std::min(niceLength_, available - 1), depth);
    bool moreA = true, moreB = true;
    // Alternate steps let each tree's memory fetches overlap the other's; once one walk ends, the
    // other finishes alone.
    while (moreA && moreB) {
        moreA = Step(a, 0, ignore);
        moreB = Step(b, 0, ignore);
    }
    while (moreA)
        moreA = Step(a, 0, ignore);
    while (moreB)
        moreB = Step(b, 0, ignore);
    nextInsert_ = pos + 2;
    return true;
}

} // namespace ace
