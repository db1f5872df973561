/*
 * Implements the two ArchiveOutput targets: VectorOutput grows an in-memory byte vector, and
 * FileOutput writes a host file through positioned writes while tracking its own position. Both
 * append with Write, replace already-written bytes with Overwrite and drop a tail with Truncate;
 * FileOutput throws std::runtime_error carrying the errno text on any system-call failure.
 */
#include "ace/writer/archive_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace ace {

void VectorOutput::Write(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void VectorOutput::Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    // Only bytes already written may be replaced: with 10 bytes held, 3 bytes at offset 8 throws.
    if (offset + bytes.size() > bytes_.size()) throw std::logic_error("overwrite past the end");
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
}

namespace {

[[noreturn]] void Fail(const std::filesystem::path& path) {
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
}

} // namespace

FileOutput::FileOutput(const std::filesystem::path& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) Fail(path_);
}

FileOutput::~FileOutput() {
    if (fd_ >= 0) ::close(fd_);
}

void FileOutput::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        // A write interrupted by a signal is retried; a short write loops on with the rest.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) Fail(path_);
        bytes = bytes.subspan(static_cast<std::size_t>(put));
        offset += static_cast<std::uint64_t>(put);
    }
}

void FileOutput::Write(std::span<const std::uint8_t> bytes) {
    WriteAt(position_, bytes);
    position_ += bytes.size();
}

void FileOutput::Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    // Checked against the tracked position, not the file's size on disk.
    if (offset + bytes.size() > position_) throw std::logic_error("overwrite past the end");
    WriteAt(offset, bytes);
}

void FileOutput::Truncate(std::uint64_t offset) {
    if (::ftruncate(fd_, static_cast<off_t>(offset)) != 0) Fail(path_);
    position_ = offset;
}

void FileOutput::Close() {
    const int fd = fd_;
    // Cleared before closing so the destructor never closes the descriptor again, even when close
    // fails and throws.
    fd_ = -1;
    if (::close(fd) != 0) Fail(path_);
}

} // namespace ace
