#include "host_file_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

HostFileSource::HostFileSource(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw std::runtime_error("not a readable file: " + path);
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    // The file is read front to back, all of it: map it in whole rather than fault page by page.
    if (size_ > 0 && size_ <= SIZE_MAX) {
        void* const map = ::mmap(nullptr, static_cast<std::size_t>(size_), PROT_READ,
                                 MAP_PRIVATE | MAP_POPULATE, fd_, 0);
        if (map != MAP_FAILED) mapped_ = static_cast<const std::uint8_t*>(map);
    }
}

HostFileSource::~HostFileSource() {
    if (mapped_) ::munmap(const_cast<std::uint8_t*>(mapped_), static_cast<std::size_t>(size_));
    ::close(fd_);
}

bool HostFileSource::Seek(std::uint64_t absolute) {
    at_ = absolute;
    return true;
}

std::int64_t HostFileSource::Read(void* buffer, std::size_t count) {
    if (at_ >= size_) return 0;
    if (mapped_) {
        // The size is the one seen at opening: like any reader of a mapped file, this one ends
        // with a bus error if the file is cut short while it reads.
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - at_));
        std::memcpy(buffer, mapped_ + at_, n);
        at_ += n;
        return static_cast<std::int64_t>(n);
    }
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + got, count - got,
                                  static_cast<off_t>(at_ + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    at_ += got;
    return static_cast<std::int64_t>(got);
}

std::uint64_t HostFileSource::Tell() {
    return at_;
}
