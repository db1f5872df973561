// The archive walker's byte source over a file on the host: mapped into memory where it can be,
// so that reading is a copy out of the page cache without a system call per buffer.
#pragma once

#include "ace/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <string>

class HostFileSource final : public ace::ByteSource {
public:
    // Throws std::runtime_error naming the file when it cannot be opened.
    explicit HostFileSource(const std::string& path);
    ~HostFileSource() override;
    HostFileSource(const HostFileSource&) = delete;
    HostFileSource& operator=(const HostFileSource&) = delete;

    bool Seek(std::uint64_t absolute) override;
    std::int64_t Read(void* buffer, std::size_t count) override;
    std::uint64_t Tell() override;
    std::uint64_t Size() const { return size_; }

private:
    int fd_ = -1;
    const std::uint8_t* mapped_ = nullptr; // the whole file, or nullptr: read through fd_
    std::uint64_t size_ = 0;
    std::uint64_t at_ = 0;
};
