/*
 * Places extracted members under one host folder by resolving every path step relative to a held
 * descriptor instead of by full path. SafeNameComponents vets and splits a member name, and
 * ExtractTarget keeps the root open and enters each component with openat, creating folders on the
 * way. CreateFile always makes a new file with O_EXCL after unlinking any old entry, and
 * RemoveFile deletes a member whose bytes failed. Errors surface as std::runtime_error carrying
 * strerror(errno).
 */
#include "extract_target.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno when called, so it must be built straight after the failing call, before anything
// else can change errno.
std::runtime_error Failure(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Opens the folder `name` inside `parent`, creating it first when missing; never a symlink.
int OpenOrMakeFolder(int parent, const std::string& name) {
    // EEXIST is accepted so existing folders are reused. If the name is a file or a symlink
    // instead, the openat below fails because of O_DIRECTORY and O_NOFOLLOW.
    if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST)
        throw Failure("cannot create folder " + name);
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw Failure("cannot enter folder " + name);
    return fd;
}

} // namespace

// Worked cases: "a\.\b//c" gives {"a","b","c"}; "a/../b", "C:x" and "/a" give nothing; "." or "/"
// alone leave no parts and also give nothing.
std::optional<std::vector<std::string>> SafeNameComponents(const std::string& name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/') return std::nullopt;
    if (name.find(':') != std::string::npos) return std::nullopt; // drive-qualified or stream
    std::vector<std::string> parts;
    std::string part;
    // i runs one past the end so that the last component is flushed like the others.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            if (part == "..") return std::nullopt;
            if (!part.empty() && part != ".") parts.push_back(part);
            part.clear();
        } else if (name[i] == '\0') {
            return std::nullopt;
        } else {
            part += name[i];
        }
    }
    if (parts.empty()) return std::nullopt;
    return parts;
}

ExtractTarget::ExtractTarget(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        throw Failure("cannot create " + folder);
    root_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_ < 0) throw Failure("cannot open folder " + folder);
}

ExtractTarget::~ExtractTarget() {
    if (root_ >= 0) ::close(root_);
}

int ExtractTarget::OpenParent(const std::vector<std::string>& components, std::size_t depth) {
    // Works on a duplicate so the loop can close each descriptor as it steps down without closing
    // root_. depth is the number of leading components to enter.
    int fd = ::dup(root_);
    if (fd < 0) throw Failure("cannot open the target folder");
    for (std::size_t i = 0; i < depth; ++i) {
        int next;
        try {
            next = OpenOrMakeFolder(fd, components[i]);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        fd = next;
    }
    return fd;
}

void ExtractTarget::MakeDirectory(const std::vector<std::string>& components) {
    ::close(OpenParent(components, components.size()));
}

int ExtractTarget::CreateFile(const std::vector<std::string>& components) {
    // SafeNameComponents never returns an empty list, so size() - 1 cannot wrap around.
    const int parent = OpenParent(components, components.size() - 1);
    // A new file rather than the old one truncated: an existing name may be a hard link to a
    // file outside the folder.
    ::unlinkat(parent, components.back().c_str(), 0);
    const int fd = ::openat(parent, components.back().c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // close may change errno, so openat's errno is saved and restored for the error message.
    const int saved = errno;
    ::close(parent);
    errno = saved;
    if (fd < 0) throw Failure("cannot create " + components.back());
    return fd;
}

void ExtractTarget::RemoveFile(const std::vector<std::string>& components) {
    const int parent = OpenParent(components, components.size() - 1);
    ::unlinkat(parent, components.back().c_str(), 0);
    ::close(parent);
}

// tm_year counts from 1900 and DOS years from 1980, hence +80; DOS months start at 1 while tm_mon
// starts at 0. tm_isdst of -1 lets mktime decide daylight saving.
void SetDosModificationTime(int fd, std::uint32_t dos) {
    std::tm local{};
    local.tm_year = static_cast<int>((dos >> 25) & 0x7F) + 80;
    local.tm_mon = static_cast<int>((dos >> 21) & 0x0F) - 1;
    local.tm_mday = static_cast<int>((dos >> 16) & 0x1F);
    local.tm_hour = static_cast<int>((dos >> 11) & 0x1F);
    local.tm_min = static_cast<int>((dos >> 5) & 0x3F);
    local.tm_sec = static_cast<int>(dos & 0x1F) * 2;
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    // A stamp that mktime cannot convert leaves the file's times as they were.
    if (t == static_cast<std::time_t>(-1)) return;
    // The access time and the modification time both get the member's stamp.
    const timespec times[2] = {{t, 0}, {t, 0}};
    ::futimens(fd, times);
}
