// DosOpenUnnamed and DosNameFile: a file written without a name in its folder and linked to its
// name once it is whole.
#include "unnamed_files.h"

#include "drive_paths.h"
#include "drive_space.h"
#include "file_handles.h"
#include "folder_names.h"
#include "host_errors.h"
#include "resolved_folders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace cp {
namespace {

std::atomic<bool> refused{false};
// How long the look at the folder that opening an unnamed file took serves for naming it: a
// small file is written and named well within this; a large one looks again. It bounds what an
// outside change right after the look can slip past (see DosNameFile).
constexpr std::chrono::milliseconds kLookServes{50};
// Whether the descriptor itself may be linked (AT_EMPTY_PATH needs the right to search any
// folder): it spares the look-up of /proc/self/fd/N that the link through /proc costs.
std::atomic<bool> directLinkRefused{false};

// Links the open file at `fd` to `name` in the folder `at` (AT_FDCWD for a full path); 0 or -1
// with errno, as linkat.
int LinkDescriptor(int fd, int at, const char* name) {
    const bool direct = !directLinkRefused.load(std::memory_order_relaxed);
    if (direct) {
        if (::linkat(fd, "", at, name, AT_EMPTY_PATH) == 0) return 0;
        // Without the privilege the host answers as if the descriptor named nothing; so does
        // it for a folder that has gone, which the link through /proc tells apart.
        if (errno != ENOENT) return -1;
    }
    // The link through /proc needs no privilege.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int linked = ::linkat(AT_FDCWD, self.c_str(), at, name, AT_SYMLINK_FOLLOW);
    if (linked == 0 && direct) directLinkRefused.store(true, std::memory_order_relaxed);
    return linked;
}

// The folder of a resolved name as a descriptor held open on it, while its host path is trusted
// to lead there: calls relative to it spare the host the walk of the path. -1 when there is none.
int HeldFolderOf(const ResolvedPath& path, std::chrono::steady_clock::time_point now) {
    if (!path.folderStatusKnown || !path.folderHeld ||
        now - path.folderPathSeenAt >= kFolderPathTrust)
        return -1;
    return path.folderHeld->fd;
}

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
    const auto lookedAt = std::chrono::steady_clock::now();
    const std::uint64_t generation = cp::ResolvedFoldersGeneration();
    cp::ResolvedPath name;
    if (APIRET rc = cp::ResolvePath(pszFutureName, name)) return rc;
    if (name.selfExecutable || name.IsRoot()) return ERROR_ACCESS_DENIED;
    if (name.exists && fsOpenFlags == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
    if (cp::refused) return ERROR_NOT_SUPPORTED;
    // The folder's host path is the name's up to its last slash (a name below the root always
    // has one).
    const std::string& host = name.host;
    std::string folder = host.substr(0, std::max<std::size_t>(host.rfind('/'), 1));
    const int held = cp::HeldFolderOf(name, lookedAt);
    const int fd = held >= 0 ? ::openat(held, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666)
                             : ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0)
        return cp::Unsupported(errno) ? ERROR_NOT_SUPPORTED : cp::ErrorFromErrno(errno, true);
    auto file = std::make_shared<cp::OpenFile>();
    file->fd = fd;
    // The new file's permissions are those the last file made in the folder showed, as long as
    // nothing but our own changes came there since; else it is asked, and then knows itself
    // which host file it is too. Otherwise that is learnt only when someone needs it.
    std::optional<mode_t> mode;
    if (name.folderStatusKnown)
        mode = name.indexLook.answered ? name.indexLook.newFileMode
                                       : cp::NewFileMode(folder, name.folderStatus);
    if (mode) {
        file->identityKnown = false;
    } else {
        struct stat st;
        if (::fstat(fd, &st) != 0) return cp::ErrorFromErrno(errno);
        file->hostDevice = st.st_dev;
        file->hostInode = st.st_ino;
        mode = st.st_mode & 07777;
        if (name.folderStatusKnown) cp::NoteNewFileMode(folder, name.folderStatus, *mode);
    }
    file->drive = name.drive;
    file->unnamed = true;
    file->folderSeenKnown = name.folderStatusKnown;
    file->folderSeen = name.folderStatus;
    file->folderSeenAt = lookedAt;
    if (held >= 0 && !name.exists) {
        file->futureGeneration = generation;
        file->futureText = pszFutureName;
        file->futureFolder = std::move(folder);
        file->future.emplace(std::move(name));
    }
    file->access = OPEN_ACCESS_READWRITE;
    file->share = OPEN_SHARE_DENYWRITE;
    // Made with its owner's write permission and no stored attributes: a normal file.
    file->attributesPlain = (*mode & S_IWUSR) != 0;
    return cp::AddOpenFile(std::move(file), phf);
}

APIRET DosNameFile(HFILE hf, PCSZ pszName) {
    if (!pszName) return ERROR_INVALID_PARAMETER;
    const auto file = cp::FindFile(hf);
    if (!file) return ERROR_INVALID_HANDLE;
    if (file->device || !file->host.empty() || file->fd < 0) return ERROR_ACCESS_DENIED;
    // The folder was looked at when the file was opened: a name then missing there, and missing
    // still by our own changes since, is taken without another look while that look is recent.
    // What came meanwhile under the same spelling the link refuses below, and a folder gone
    // meanwhile fails the link; a case variant made from outside in that moment, or the folder
    // replaced by another, goes unseen, as in the moment between any look and the link.
    const auto now = std::chrono::steady_clock::now();
    const bool recent = file->folderSeenKnown && now - file->folderSeenAt < cp::kLookServes;
    cp::ResolvedPath path;
    APIRET resolved;
    if (recent && file->future && file->futureText == pszName &&
        file->futureGeneration == cp::ResolvedFoldersGeneration() &&
        !cp::NameMayExistSinceLook(file->futureFolder, file->future->components.back(),
                                   file->folderSeen, file->future->indexLook)) {
        // The name as the open resolved it: the same folder, still without the name.
        path = std::move(*file->future);
        resolved = NO_ERROR;
    } else {
        resolved = recent ? cp::ResolveNewNameInFolderSeen(pszName, file->folderSeen, path)
                          : cp::ResolvePath(pszName, path);
    }
    file->future.reset();
    if (resolved != NO_ERROR) return resolved;
    if (path.selfExecutable || path.IsRoot() || path.exists) return ERROR_ACCESS_DENIED;
    if (path.drive != file->drive) return ERROR_NOT_SAME_DEVICE;
    if (APIRET rc = cp::CheckNewName(path)) return rc;
    // The name never replaces what took it in the meantime: linkat refuses an existing one.
    // Into the folder held open, by the last name alone, while its path is trusted to lead there;
    // else by the full path.
    const int held = cp::HeldFolderOf(path, now);
    if ((held >= 0 ? cp::LinkDescriptor(file->fd, held, path.components.back().c_str())
                   : cp::LinkDescriptor(file->fd, AT_FDCWD, path.host.c_str())) != 0)
        return cp::ErrorFromErrno(errno, true);
    struct stat folderNow;
    cp::NoteNameAdded(path.host,
                      held >= 0 && ::fstat(held, &folderNow) == 0 ? &folderNow : nullptr);
    file->host = std::move(path.host);
    file->unnamed = false;
    return NO_ERROR;
}
