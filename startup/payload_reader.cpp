/*
 * Serves a memory image as a stream whose single position Seek sets and Read advances.
 */
#include "payload_reader.h"

#include <algorithm>
#include <cstring>

bool MemoryPayloadReader::Seek(std::int64_t offset) {
    // The end itself is a valid position, where Read returns 0.
    if (offset < 0 || static_cast<std::uint64_t>(offset) > bytes_.size()) return false;
    position_ = static_cast<std::size_t>(offset);
    return true;
}

std::size_t MemoryPayloadReader::Read(void* buffer, std::size_t count) {
    std::size_t n = std::min(count, bytes_.size() - position_);
    if (n) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}
