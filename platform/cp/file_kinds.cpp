#include "file_kinds.h"

#include "host_errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cp {

APIRET CheckFileKind(const std::filesystem::path& host) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return ErrorFromErrno(errno);
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ? NO_ERROR : ERROR_ACCESS_DENIED;
}

int OpenRegularFile(const std::filesystem::path& host, int flags, mode_t mode, APIRET& rc,
                    struct stat* status) {
    // O_NONBLOCK keeps a FIFO without a writer from holding the open; O_NOCTTY keeps a terminal
    // from becoming ours. A file created exclusively is a new regular file and needs neither.
    const bool creating = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
    const int guard = creating ? 0 : O_NONBLOCK | O_NOCTTY;
    const int fd = ::open(host.c_str(), flags | guard | O_CLOEXEC, mode);
    if (fd < 0) {
        // A write-only open of a FIFO without a reader.
        rc = errno == ENXIO ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        rc = ERROR_ACCESS_DENIED;
        ::close(fd);
        return -1;
    }
    if (!creating) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (status) *status = st;
    rc = NO_ERROR;
    return fd;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 ? ::close(fd) : 0;
}

} // namespace cp
