// The archive walker's byte source over a file on the host.
#pragma once

#include "ace/byte_source.h"

#include <cstdio>
#include <memory>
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
    static constexpr std::size_t kBufferSize = std::size_t{1} << 18;
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_; // the stream's buffer, freed after the stream is closed
    std::uint64_t size_ = 0;
};
