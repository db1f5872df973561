// A seekable source of bytes for the archive reader. The installer plugs in its own executable
// stream, the tools a host file, the tests a block of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ace {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Positions at an absolute offset; false when the source cannot seek there.
    virtual bool Seek(std::uint64_t absolute) = 0;
    // Reads up to `count` bytes; returns the count read (0 at the end) or -1 on a read error.
    virtual std::int64_t Read(void* buffer, std::size_t count) = 0;
    virtual std::uint64_t Tell() = 0;
};

// A source over bytes held in memory (not copied: the span must outlive the source).
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Seek(std::uint64_t absolute) override;
    std::int64_t Read(void* buffer, std::size_t count) override;
    std::uint64_t Tell() override { return position_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

} // namespace ace
