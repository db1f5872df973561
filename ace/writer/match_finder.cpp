#include "ace/writer/match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ace {

MatchFinder::MatchFinder(std::uint64_t streamSize) : head_(std::size_t{1} << kHashBits, -1) {
    // Small streams need no full-size chain array: distances never reach past their start.
    const std::uint64_t wanted =
        std::min<std::uint64_t>(std::max<std::uint64_t>(streamSize, 64), kWindowSize);
    const std::size_t prevSize = std::bit_ceil(static_cast<std::size_t>(wanted));
    prev_.assign(prevSize, -1);
    prevMask_ = prevSize - 1;
    maxDistance_ = std::min(kMaxCopyDistance, prevSize - 1);
}

void MatchFinder::Slide(std::size_t shift) {
    // A shift by whole windows keeps every position in its chain slot (pos & prevMask_).
    const auto down = [shift](std::int32_t& link) {
        link =
            link >= static_cast<std::int32_t>(shift) ? link - static_cast<std::int32_t>(shift) : -1;
    };
    for (auto& link : head_)
        down(link);
    for (auto& link : prev_)
        down(link);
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
    if (nextInsert_ < pos) nextInsert_ = pos; // the tail cannot be hashed
}

} // namespace ace
