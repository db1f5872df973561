// Bounded access to one package: the bytes [offset, offset + size) of a byte source. Reads never
// pass the package's end, and positions before its start read nothing.
#pragma once

#include "ace/byte_source.h"

#include <cstddef>
#include <cstdint>

namespace ace {

class PackageStream {
public:
    PackageStream() = default;
    PackageStream(ByteSource* source, std::uint64_t offset, std::uint64_t size)
        : source_(source), offset_(offset), size_(size) {}

    void Rewind() { position_ = 0; }
    void SeekFromStart(std::int64_t offset) { position_ = offset; }
    void SeekRelative(std::int64_t delta) { position_ += delta; }
    // Returns the count read (0 at or past the end, or before the start) or -1 on a read error.
    std::int64_t ReadBytes(void* buffer, std::size_t count);

    // Position relative to the package start (may lie outside it after a seek).
    std::int64_t Position() const { return position_; }
    std::uint64_t Size() const { return size_; }
    bool AtEnd() const { return position_ >= static_cast<std::int64_t>(size_); }

private:
    ByteSource* source_ = nullptr;
    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
    std::int64_t position_ = 0;
    // Where the source stands, relative to the package start; seeks are issued only when needed.
    std::int64_t sourceAt_ = -1;
};

} // namespace ace
