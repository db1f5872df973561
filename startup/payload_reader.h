// The byte stream the payload readers search: the program's own executable at run time, a
// memory image in the tools and tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class PayloadReader {
public:
    virtual ~PayloadReader() = default;
    // Moves to an absolute file offset; false when the stream cannot go there.
    virtual bool Seek(std::int64_t offset) = 0;
    // Reads up to count bytes; a shorter count means the end of the file was met (or a read error).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
};

class MemoryPayloadReader final : public PayloadReader {
public:
    explicit MemoryPayloadReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Seek(std::int64_t offset) override;
    std::size_t Read(void* buffer, std::size_t count) override;

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};
