/*
 * Fills a FILESTATUS3 from one host statx result. The three QueryStatus forms each examine the
 * file a different way (by path, by open folder and entry name, or by open descriptor) and pass
 * the result to Fill, with the attributes looked up the matching way. When statx fails, errno
 * becomes the OS/2 code in `error` and `status` is left untouched.
 */
#include "file_status.h"

#include "dos_datetime.h"
#include "file_attributes.h"
#include "host_errors.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>

namespace cp {
namespace {

// A size above ULONG's largest value reports that largest value instead of wrapping to a small
// number.
ULONG Clamp(unsigned long long value) {
    return value > std::numeric_limits<ULONG>::max() ? std::numeric_limits<ULONG>::max()
                                                     : static_cast<ULONG>(value);
}

void Fill(const struct statx& st, ULONG attributes, FILESTATUS3& status) {
    // The host keeps no settable creation time; its birth time (or, lacking that, the last
    // write) stands in for it.
    const std::time_t created =
        (st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_mtime.tv_sec;
    // Unpacked files have the same access and write time: converted once.
    const DosDateTime write = ToDosDateTime(st.stx_mtime.tv_sec);
    const DosDateTime access =
        st.stx_atime.tv_sec == st.stx_mtime.tv_sec ? write : ToDosDateTime(st.stx_atime.tv_sec);
    const DosDateTime creation = created == st.stx_mtime.tv_sec ? write : ToDosDateTime(created);
    status.fdateCreation = creation.date;
    status.ftimeCreation = creation.time;
    status.fdateLastAccess = access.date;
    status.ftimeLastAccess = access.time;
    status.fdateLastWrite = write.date;
    status.ftimeLastWrite = write.time;
    const bool directory = S_ISDIR(st.stx_mode);
    status.cbFile = directory ? 0 : Clamp(st.stx_size);
    // stx_blocks counts 512-byte units whatever the file system's block size, so 8 blocks give
    // 4096 bytes allocated.
    status.cbFileAlloc = directory ? 0 : Clamp(st.stx_blocks * 512ull);
    status.attrFile = attributes;
}

} // namespace

bool QueryStatus(const std::filesystem::path& host, FILESTATUS3& status, APIRET& error) {
    struct statx st;
    if (::statx(AT_FDCWD, host.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        error = ErrorFromErrno(errno);
        return false;
    }
    Fill(st, QueryAttributes(host, st.stx_mode), status);
    return true;
}

bool QueryStatusAt(int folder, const char* name, const std::string& folderHost, FILESTATUS3& status,
                   APIRET& error) {
    struct statx st;
    if (::statx(folder, name, 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        error = ErrorFromErrno(errno);
        return false;
    }
    Fill(st, QueryAttributesAt(folder, name, folderHost, st.stx_mode), status);
    return true;
}

bool QueryStatus(int fd, const std::filesystem::path& host, FILESTATUS3& status, APIRET& error) {
    struct statx st;
    // With AT_EMPTY_PATH and an empty name, statx examines the descriptor itself, so this also
    // works for a file that has no name.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        error = ErrorFromErrno(errno);
        return false;
    }
    // An empty host path means no name to look attributes up by, so the file reports FILE_NORMAL.
    Fill(st, host.empty() ? FILE_NORMAL : QueryAttributes(host, st.stx_mode), status);
    return true;
}

} // namespace cp
