#include "file_attributes.h"

#include "host_errors.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace cp {
namespace {

constexpr const char* kAttributeName = "user.os2.attrib";
constexpr ULONG kStoredBits = FILE_HIDDEN | FILE_SYSTEM | FILE_ARCHIVED;
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

} // namespace

bool IsReadOnly(const std::filesystem::path& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & kAnyWrite) == 0;
}

ULONG QueryAttributes(const std::filesystem::path& host) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return FILE_NORMAL;
    ULONG attributes = S_ISDIR(st.st_mode) ? FILE_DIRECTORY : FILE_NORMAL;
    if (!S_ISDIR(st.st_mode) && (st.st_mode & kAnyWrite) == 0) attributes |= FILE_READONLY;
    unsigned char stored = 0;
    if (::getxattr(host.c_str(), kAttributeName, &stored, 1) == 1)
        attributes |= stored & kStoredBits;
    return attributes;
}

APIRET SetAttributes(const std::filesystem::path& host, ULONG attributes) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return ErrorFromErrno(errno);
    const bool isFile = !S_ISDIR(st.st_mode);
    const mode_t mode = st.st_mode & 07777;
    // Write permission comes back before the xattr changes and goes after them, because the
    // host asks for write permission to change a user xattr. Clearing read-only gives back the
    // owner's write permission only.
    if (isFile && !(attributes & FILE_READONLY) && (mode & kAnyWrite) == 0 &&
        ::chmod(host.c_str(), mode | S_IWUSR) != 0)
        return ErrorFromErrno(errno);
    const unsigned char stored = static_cast<unsigned char>(attributes & kStoredBits);
    if (stored == 0) {
        if (::removexattr(host.c_str(), kAttributeName) != 0 && errno != ENODATA &&
            errno != ENOTSUP)
            return ErrorFromErrno(errno);
    } else if (::setxattr(host.c_str(), kAttributeName, &stored, 1, 0) != 0 && errno != ENOTSUP) {
        return ErrorFromErrno(errno);
    }
    if (isFile && (attributes & FILE_READONLY) && (mode & kAnyWrite) != 0 &&
        ::chmod(host.c_str(), mode & ~kAnyWrite) != 0)
        return ErrorFromErrno(errno);
    return NO_ERROR;
}

} // namespace cp
