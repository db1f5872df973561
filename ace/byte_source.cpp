#include "ace/byte_source.h"

#include <cstring>

namespace ace {

bool MemorySource::Seek(std::uint64_t absolute) {
    position_ = absolute; // past the end is allowed; reads there return 0
    return true;
}

std::int64_t MemorySource::Read(void* buffer, std::size_t count) {
    if (position_ >= bytes_.size()) return 0;
    std::size_t n = static_cast<std::size_t>(bytes_.size() - position_);
    if (n > count) n = count;
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<std::int64_t>(n);
}

} // namespace ace
