// FIFOs, sockets and device nodes can sit behind an OS/2 name on the host. An OS/2 program never
// meets such things, and opening one may block for good, so the file calls refuse them.
#pragma once

#include "os2_cp.h"

#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>

namespace cp {

// NO_ERROR for a regular file or a folder (links followed), ERROR_ACCESS_DENIED for any other
// kind, ERROR_FILE_NOT_FOUND when nothing is there.
APIRET CheckFileKind(const std::filesystem::path& host);

// open(2) for a regular file that never blocks: the kind is checked on the open descriptor, and
// anything but a regular file is closed again with ERROR_ACCESS_DENIED. Returns the descriptor
// (blocking mode, close-on-exec), or -1 with `rc` set. `status`, when given, receives the open
// file's status.
int OpenRegularFile(const std::filesystem::path& host, int flags, mode_t mode, APIRET& rc,
                    struct stat* status = nullptr);

// A host descriptor closed when it goes out of scope.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the result, for writers that must know the data landed.
    int Close();

private:
    int fd_;
};

} // namespace cp
