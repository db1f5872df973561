/*
 * Reads within the package bounds, clamping each read to the bytes left and seeking the source
 * only when it no longer stands at the position.
 */
#include "ace/package_stream.h"

namespace ace {

std::int64_t PackageStream::ReadBytes(void* buffer, std::size_t count) {
    if (source_ == nullptr || position_ < 0) return 0;
    const auto size = static_cast<std::int64_t>(size_);
    if (position_ >= size || count == 0) return 0;
    std::size_t want = count;
    if (static_cast<std::uint64_t>(size - position_) < want)
        want = static_cast<std::size_t>(size - position_);
    // Clearing sourceAt_ first means a failed seek leaves the source position unknown, so the next
    // read seeks again.
    if (sourceAt_ != position_) {
        sourceAt_ = -1;
        if (!source_->Seek(offset_ + static_cast<std::uint64_t>(position_))) return -1;
        sourceAt_ = position_;
    }
    std::int64_t got = source_->Read(buffer, want);
    // A count above the request is treated like an error and also forgets the source position.
    if (got < 0 || static_cast<std::uint64_t>(got) > want) {
        sourceAt_ = -1;
        return -1;
    }
    position_ += got;
    sourceAt_ = position_;
    return got;
}

} // namespace ace
