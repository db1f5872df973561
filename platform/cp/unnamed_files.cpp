// DosOpenUnnamed and DosNameFile: a file written without a name in its folder and linked to its
// name once it is whole.
#include "unnamed_files.h"

#include "drive_paths.h"
#include "drive_space.h"
#include "file_handles.h"
#include "folder_names.h"
#include "host_errors.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace cp {
namespace {

std::atomic<bool> refused{false};

// A host file system that keeps no file without a name answers one of these.
bool Unsupported(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

} // namespace

void RefuseUnnamedFiles(bool refuse) {
    refused = refuse;
}

} // namespace cp

APIRET DosOpenUnnamed(PCSZ pszFutureName, PHFILE phf, ULONG fsOpenFlags) {
    if (!pszFutureName || !phf) return ERROR_INVALID_PARAMETER;
    if (fsOpenFlags != OPEN_ACTION_FAIL_IF_EXISTS && fsOpenFlags != OPEN_ACTION_OPEN_IF_EXISTS)
        return ERROR_INVALID_PARAMETER;
    // Resolving the name rather than its folder: the folder is then one remembered already.
    cp::ResolvedPath name;
    if (APIRET rc = cp::ResolvePath(pszFutureName, name)) return rc;
    if (name.selfExecutable || name.IsRoot()) return ERROR_ACCESS_DENIED;
    if (name.exists && fsOpenFlags == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
    if (cp::refused) return ERROR_NOT_SUPPORTED;
    const int fd = ::open(name.host.parent_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0)
        return cp::Unsupported(errno) ? ERROR_NOT_SUPPORTED : cp::ErrorFromErrno(errno, true);
    auto file = std::make_shared<cp::OpenFile>();
    file->fd = fd;
    struct stat st;
    if (::fstat(fd, &st) != 0) return cp::ErrorFromErrno(errno);
    file->drive = name.drive;
    file->hostDevice = st.st_dev;
    file->hostInode = st.st_ino;
    file->unnamed = true;
    file->access = OPEN_ACCESS_READWRITE;
    file->share = OPEN_SHARE_DENYWRITE;
    // Made with its owner's write permission and no stored attributes: a normal file.
    file->attributesPlain = (st.st_mode & S_IWUSR) != 0;
    return cp::AddOpenFile(std::move(file), phf);
}

APIRET DosNameFile(HFILE hf, PCSZ pszName) {
    if (!pszName) return ERROR_INVALID_PARAMETER;
    const auto file = cp::FindFile(hf);
    if (!file) return ERROR_INVALID_HANDLE;
    if (file->device || !file->host.empty() || file->fd < 0) return ERROR_ACCESS_DENIED;
    cp::ResolvedPath path;
    if (APIRET rc = cp::ResolvePath(pszName, path)) return rc;
    if (path.selfExecutable || path.IsRoot() || path.exists) return ERROR_ACCESS_DENIED;
    if (path.drive != file->drive) return ERROR_NOT_SAME_DEVICE;
    if (APIRET rc = cp::CheckNewName(path)) return rc;
    // The link through /proc needs no privilege; the descriptor itself only with the right to
    // search any folder, which a machine without /proc may still grant.
    const std::string self = "/proc/self/fd/" + std::to_string(file->fd);
    int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.host.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
        linked = ::linkat(file->fd, "", AT_FDCWD, path.host.c_str(), AT_EMPTY_PATH);
    // The name never replaces what took it in the meantime: linkat refuses an existing one.
    if (linked != 0) return cp::ErrorFromErrno(errno, true);
    file->host = path.host;
    file->unnamed = false;
    cp::NoteNameAdded(path.host);
    return NO_ERROR;
}
