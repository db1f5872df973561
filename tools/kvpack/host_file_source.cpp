#include "host_file_source.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

HostFileSource::HostFileSource(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(::fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file_);
        throw std::runtime_error("not a readable file: " + path);
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    // The reader asks for a few kilobytes at a time; fewer, larger reads of the host file.
    buffer_ = std::make_unique<char[]>(kBufferSize);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
}

HostFileSource::~HostFileSource() {
    std::fclose(file_);
}

bool HostFileSource::Seek(std::uint64_t absolute) {
    return ::fseeko(file_, static_cast<off_t>(absolute), SEEK_SET) == 0;
}

std::int64_t HostFileSource::Read(void* buffer, std::size_t count) {
    const std::size_t got = std::fread(buffer, 1, count, file_);
    if (got < count && std::ferror(file_)) return -1;
    return static_cast<std::int64_t>(got);
}

std::uint64_t HostFileSource::Tell() {
    const off_t at = ::ftello(file_);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}
