/*
 * Keeps a count of free bytes for each drive whose machine config gives freeMb, in one
 * process-wide table under a single mutex, created from freeMb on first use. Writes and resizes
 * take space for any growth before touching the file and give back what did not happen, and
 * shrinking returns space. A drive without freeMb is not counted: TakeSpace hands back the whole
 * request and FreeBytes gives 0.
 */
#include "drive_space.h"

#include "ascii_case.h"
#include "host_errors.h"
#include "machine_config.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace cp {
namespace {

struct Usage {
    std::uint64_t free = 0;
};

struct SpaceTable {
    std::mutex mutex;
    // By the drive's host root: a test that loads another machine starts afresh.
    std::map<std::string, Usage> drives;
};

SpaceTable& Table() {
    static SpaceTable table;
    return table;
}

// Null for an unknown drive or one without freeMb, which is how every public call here tells a
// counted drive.
const machine::DriveConfig* Counted(char drive) {
    const auto& drives = machine::CurrentMachine().drives;
    const auto it = drives.find(AsciiUpper(drive));
    if (it == drives.end() || !it->second.freeMb) return nullptr;
    return &it->second;
}

// Call with the table's mutex held.
Usage& UsageOf(SpaceTable& table, const machine::DriveConfig& config) {
    const auto [it, inserted] = table.drives.try_emplace(config.root.native());
    // Only a newly inserted entry is filled, so later calls never reset the count; freeMb 10
    // starts at 10 × 1048576 = 10485760 bytes.
    if (inserted) it->second.free = *config.freeMb * 1048576ull;
    return it->second;
}

} // namespace

bool CountsSpace(char drive) {
    return Counted(drive) != nullptr;
}

std::uint64_t FreeBytes(char drive) {
    const machine::DriveConfig* config = Counted(drive);
    if (!config) return 0;
    SpaceTable& table = Table();
    std::lock_guard lock(table.mutex);
    return UsageOf(table, *config).free;
}

std::uint64_t TakeSpace(char drive, std::uint64_t bytes) {
    const machine::DriveConfig* config = Counted(drive);
    if (!config || bytes == 0) return bytes;
    SpaceTable& table = Table();
    std::lock_guard lock(table.mutex);
    Usage& usage = UsageOf(table, *config);
    // Takes at most what is left and says how much: 100 asked with 60 free takes 60 and leaves 0.
    const std::uint64_t taken = std::min(bytes, usage.free);
    usage.free -= taken;
    return taken;
}

void GiveBackSpace(char drive, std::uint64_t bytes) {
    const machine::DriveConfig* config = Counted(drive);
    if (!config || bytes == 0) return;
    SpaceTable& table = Table();
    std::lock_guard lock(table.mutex);
    UsageOf(table, *config).free += bytes;
}

std::size_t WriteCounted(int fd, char drive, bool append, const void* data, std::size_t size,
                         APIRET& rc) {
    rc = NO_ERROR;
    std::size_t allowed = size;
    std::uint64_t reserved = 0;
    if (size > 0 && CountsSpace(drive)) {
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            rc = ErrorFromErrno(errno);
            return 0;
        }
        // An appending write lands at the end whatever the offset, so its start is the file's
        // size.
        const off_t at = append ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
        if (at < 0) {
            rc = ErrorFromErrno(errno);
            return 0;
        }
        const std::uint64_t end = std::uint64_t(at) + size;
        // Only bytes past the current end need space. Writing 1000 at 500 into an 800-byte file
        // gives end 1500 and growth 700; with 300 taken, allowed is 1000 − 400 = 600, ending at
        // 1100 = 800 + 300.
        const std::uint64_t growth = end > std::uint64_t(st.st_size) ? end - st.st_size : 0;
        reserved = TakeSpace(drive, growth);
        if (reserved < growth) allowed = size - static_cast<std::size_t>(growth - reserved);
    }
    const auto* in = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < allowed) {
        const ssize_t put = ::write(fd, in + done, allowed - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            rc = ErrorFromErrno(errno);
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    // Growth that did not happen after all goes back.
    const std::size_t unwritten = allowed - done;
    // The unwritten bytes are the tail, where the growth lies, so up to `reserved` of them go
    // back.
    if (reserved > 0) GiveBackSpace(drive, std::min<std::uint64_t>(reserved, unwritten));
    // A short write with no host error is reported as a full disk.
    if (!rc && done < size) rc = ERROR_DISK_FULL;
    return done;
}

APIRET ResizeCounted(int fd, char drive, off_t size) {
    if (!CountsSpace(drive)) return ::ftruncate(fd, size) == 0 ? NO_ERROR : ErrorFromErrno(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) return ErrorFromErrno(errno);
    if (size > st.st_size) {
        const std::uint64_t growth = std::uint64_t(size - st.st_size);
        // All or nothing: a partial take is returned before refusing.
        if (const std::uint64_t taken = TakeSpace(drive, growth); taken < growth) {
            GiveBackSpace(drive, taken);
            return ERROR_DISK_FULL;
        }
        if (::ftruncate(fd, size) != 0) {
            GiveBackSpace(drive, growth);
            return ErrorFromErrno(errno);
        }
        return NO_ERROR;
    }
    if (::ftruncate(fd, size) != 0) return ErrorFromErrno(errno);
    GiveBackSpace(drive, std::uint64_t(st.st_size - size));
    return NO_ERROR;
}

std::uint64_t FreedByRemoving(char drive, const std::filesystem::path& host) {
    if (!CountsSpace(drive)) return 0;
    struct stat st;
    // Only a regular file with a single link frees its size when removed.
    if (::lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1) return 0;
    return std::uint64_t(st.st_size);
}

} // namespace cp
