#include "file_attributes.h"

#include "host_errors.h"
#include "resolved_folders.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

// Reading an extended attribute relative to a folder came with Linux 6.13; the number is the
// same on every architecture.
#ifndef SYS_getxattrat
#define SYS_getxattrat 464
#endif

namespace cp {
namespace {

constexpr const char* kAttributeName = "user.os2.attrib";
constexpr ULONG kStoredBits = FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// Sets the attributes of an entry of status `st` through `chmod` (the new mode) and `store`
// (the stored byte, or null to remove it); both answer as the host calls do.
template <typename Chmod, typename Store>
APIRET Apply(ULONG attributes, const struct stat& st, Chmod chmod, Store store) {
    const bool isFile = !S_ISDIR(st.st_mode);
    const mode_t mode = st.st_mode & 07777;
    // Write permission comes back before the xattr changes and goes after them, because the
    // host asks for write permission to change a user xattr. Clearing read-only gives back the
    // owner's write permission only.
    if (isFile && !(attributes & FILE_READONLY) && (mode & kAnyWrite) == 0 &&
        chmod(mode | S_IWUSR) != 0)
        return ErrorFromErrno(errno);
    const unsigned char stored = static_cast<unsigned char>(attributes & kStoredBits);
    if (stored == 0) {
        if (store(nullptr) != 0 && errno != ENODATA && errno != ENOTSUP)
            return ErrorFromErrno(errno);
    } else if (store(&stored) != 0 && errno != ENOTSUP) {
        return ErrorFromErrno(errno);
    }
    if (isFile && (attributes & FILE_READONLY) && (mode & kAnyWrite) != 0 &&
        chmod(mode & ~kAnyWrite) != 0)
        return ErrorFromErrno(errno);
    return NO_ERROR;
}

// Whether the host refused getxattrat (an older kernel, or a filter that lets it through not).
std::atomic<bool> getxattratRefused{false};

// The stored byte of `name` in the open folder `folder`, as getxattr answers: 1, or -1 with errno.
// ENOSYS when the host cannot ask relative to a folder.
long GetStoredAt(int folder, const char* name, unsigned char& stored) {
    if (getxattratRefused.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
    struct {
        std::uint64_t value;
        std::uint32_t size;
        std::uint32_t flags;
    } args{reinterpret_cast<std::uintptr_t>(&stored), 1, 0};
    const long got = ::syscall(SYS_getxattrat, folder, name, 0, kAttributeName, &args, sizeof args);
    if (got < 0 && (errno == ENOSYS || errno == EPERM)) {
        getxattratRefused.store(true, std::memory_order_relaxed);
        errno = ENOSYS;
    }
    return got;
}

bool ReadOnlyMode(mode_t mode) {
    return !S_ISDIR(mode) && (mode & kAnyWrite) == 0;
}

ULONG AttributesByMode(mode_t mode) {
    ULONG attributes = S_ISDIR(mode) ? FILE_DIRECTORY : FILE_NORMAL;
    if (ReadOnlyMode(mode)) attributes |= FILE_READONLY;
    return attributes;
}

} // namespace

bool IsReadOnly(const struct stat& st) {
    return ReadOnlyMode(st.st_mode);
}

bool IsReadOnly(const std::filesystem::path& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && IsReadOnly(st);
}

ULONG QueryAttributes(const std::filesystem::path& host) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return FILE_NORMAL;
    return QueryAttributes(host, st.st_mode);
}

ULONG QueryAttributesAt(int folder, const char* name, const std::string& folderHost, mode_t mode) {
    unsigned char stored = 0;
    const long got = GetStoredAt(folder, name, stored);
    if (got < 0 && errno == ENOSYS) return QueryAttributes(JoinHostPath(folderHost, name), mode);
    ULONG attributes = AttributesByMode(mode);
    if (got == 1) attributes |= stored & kStoredBits;
    return attributes;
}

ULONG QueryAttributes(const std::filesystem::path& host, mode_t mode) {
    ULONG attributes = AttributesByMode(mode);
    unsigned char stored = 0;
    if (::getxattr(host.c_str(), kAttributeName, &stored, 1) == 1)
        attributes |= stored & kStoredBits;
    return attributes;
}

APIRET SetAttributes(const std::filesystem::path& host, ULONG attributes) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return ErrorFromErrno(errno);
    return SetAttributes(host, attributes, st);
}

APIRET SetAttributes(const std::filesystem::path& host, ULONG attributes, const struct stat& st) {
    const char* name = host.c_str();
    return Apply(
        attributes, st, [name](mode_t mode) { return ::chmod(name, mode); },
        [name](const unsigned char* stored) {
            return stored ? ::setxattr(name, kAttributeName, stored, 1, 0)
                          : ::removexattr(name, kAttributeName);
        });
}

APIRET SetAttributes(int fd, ULONG attributes) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return ErrorFromErrno(errno);
    return Apply(
        attributes, st, [fd](mode_t mode) { return ::fchmod(fd, mode); },
        [fd](const unsigned char* stored) {
            return stored ? ::fsetxattr(fd, kAttributeName, stored, 1, 0)
                          : ::fremovexattr(fd, kAttributeName);
        });
}

} // namespace cp
