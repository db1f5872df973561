/*
 * Keeps the hash chains that Search walks. InsertUpTo threads each position with four bytes ahead
 * onto its hash's chain: head_ holds the newest position, prev_ the link back. Slide rebases every
 * link when the buffer drops its front. nextInsert_ is the first position not yet chained.
 */
#include "ace/writer/match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ace {

MatchFinder::MatchFinder(std::uint64_t streamSize) : head_(std::size_t{1} << kHashBits, -1) {
    const std::size_t prevSize = PositionSlots(streamSize);
    prev_.assign(prevSize, -1);
    prevMask_ = prevSize - 1;
    // Distances stop one short of the slot count, so a chain never reaches a slot that a newer
    // position has already reused.
    maxDistance_ = std::min(kMaxCopyDistance, prevSize - 1);
}

void MatchFinder::Slide(std::size_t shift) {
    SlideLinks(head_, shift);
    SlideLinks(prev_, shift);
    nextInsert_ -= shift;
}

std::uint32_t MatchFinder::HashAt(std::size_t pos) const {
    std::uint32_t v;
    std::memcpy(&v, stream_.data() + pos, 4);
    return (v * 2654435761u) >> (32 - kHashBits);
}

void MatchFinder::InsertUpTo(std::size_t pos) {
    const std::size_t hashable = stream_.size() >= 4 ? stream_.size() - 3 : 0;
    const std::size_t end = std::min(pos, hashable);
    for (; nextInsert_ < end; ++nextInsert_) {
        const std::uint32_t hash = HashAt(nextInsert_);
        prev_[nextInsert_ & prevMask_] = head_[hash];
        head_[hash] = static_cast<std::int32_t>(nextInsert_);
    }
    // The last three positions get no chain entry but count as inserted, so later calls do not try
    // them again.
    if (nextInsert_ < pos) nextInsert_ = pos; // the tail cannot be hashed
}

} // namespace ace
