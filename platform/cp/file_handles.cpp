/*
 * Keeps the process's table of OS/2 file handles and runs the handle calls on it. HandleTable maps
 * each handle to a shared OpenFile under one mutex, and handles 0 to 2 wrap the host's standard
 * descriptors. DosOpen checks its flags, tries device names first, then resolves the path, opens
 * the host file and registers it through AddOpenFile, which refuses an open whose share mode
 * clashes with another open of the same host file. The other calls look the handle up with
 * FindFile and work on the descriptor it holds; writes and size changes go through the drive-space
 * counting. DosClose only drops the table's reference, and ~OpenFile closes the descriptor once
 * the last reference goes.
 */
#include "file_handles.h"

#include "drive_paths.h"
#include "drive_space.h"
#include "file_attributes.h"
#include "file_kinds.h"
#include "file_status.h"
#include "folder_names.h"
#include "host_errors.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace cp {
namespace {

// The access mode sits in the low three bits of fsOpenMode and the share mode in bits 4 to 6;
// DosOpen range-checks both after masking.
constexpr ULONG kAccessMask = 0x0007;
constexpr ULONG kShareMask = 0x0070;
constexpr HFILE kFirstHandle = 3; // 0, 1 and 2 are the standard handles

// Every member is read and written only with `mutex` held. `next` is the next handle to try, so a
// closed handle is not handed out again until the counter comes round to it.
struct HandleTable {
    std::mutex mutex;
    std::map<HFILE, std::shared_ptr<OpenFile>> files;
    HFILE next = kFirstHandle;

    // The standard handles have closeFd false, so ~OpenFile never closes the host's 0, 1 and 2,
    // and the sharing checks pass over them.
    HandleTable() {
        for (HFILE h = 0; h < kFirstHandle; ++h) {
            auto file = std::make_shared<OpenFile>();
            file->fd = static_cast<int>(h);
            file->closeFd = false;
            file->access = h == 0 ? OPEN_ACCESS_READONLY : OPEN_ACCESS_WRITEONLY;
            files[h] = file;
        }
    }
};

// Built on the first call and shared by all threads; the language makes that first construction
// run once even under concurrent calls.
HandleTable& Table() {
    static HandleTable table;
    return table;
}

bool Reads(ULONG access) {
    return access == OPEN_ACCESS_READONLY || access == OPEN_ACCESS_READWRITE;
}
bool Writes(ULONG access) {
    return access == OPEN_ACCESS_WRITEONLY || access == OPEN_ACCESS_READWRITE;
}

// Whether a share mode held by one open refuses the access another open wants.
bool Refuses(ULONG share, ULONG access) {
    // OPEN_SHARE_DENYNONE, like any value not listed, refuses nothing.
    switch (share) {
    case OPEN_SHARE_DENYREADWRITE:
        return true;
    case OPEN_SHARE_DENYWRITE:
        return Writes(access);
    case OPEN_SHARE_DENYREAD:
        return Reads(access);
    default:
        return false;
    }
}

// Whether the open file is the host file `device`/`inode`; its identity is learnt here when
// not known yet (one that cannot be learnt is no file the caller names). Call with the table's
// mutex held.
bool IsHostFile(OpenFile& file, dev_t device, ino_t inode) {
    // A device is never taken for a host file. An identity that fstat cannot learn is not marked
    // known, so the next call tries again.
    if (file.device) return false;
    if (!file.identityKnown) {
        struct stat st;
        if (::fstat(file.fd, &st) != 0) return false;
        file.hostDevice = st.st_dev;
        file.hostInode = st.st_ino;
        file.identityKnown = true;
    }
    return file.hostDevice == device && file.hostInode == inode;
}

// Call with the table's mutex held. A candidate not known yet is a file just made without a
// name, which no other open can be of.
bool SharingConflict(const HandleTable& table, const OpenFile& candidate) {
    if (!candidate.identityKnown) return false;
    for (const auto& [handle, file] : table.files) {
        (void)handle;
        // The check goes both ways: an open holding DENYWRITE refuses a new READWRITE open, and a
        // new DENYREAD open is refused while another open reads.
        if (!file->closeFd || !IsHostFile(*file, candidate.hostDevice, candidate.hostInode))
            continue;
        if (Refuses(file->share, candidate.access) || Refuses(candidate.share, file->access))
            return true;
    }
    return false;
}

} // namespace

APIRET AddOpenFile(std::shared_ptr<OpenFile> file, PHFILE handle) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    // Device opens skip the sharing check altogether.
    if (!file->device && SharingConflict(table, *file)) return ERROR_SHARING_VIOLATION;
    // Skips handles still in use and never hands out a value below 3, which belongs to the
    // standard handles.
    while (table.files.count(table.next) || table.next < kFirstHandle)
        ++table.next;
    *handle = table.next++;
    table.files[*handle] = std::move(file);
    return NO_ERROR;
}

namespace {

// `handled` tells DosOpen whether the name was a device at all; for NotADevice it stays false and
// DosOpen goes on to open a file.
APIRET OpenDeviceHandle(PCSZ name, PHFILE handle, PULONG action, bool& handled) {
    std::unique_ptr<Device> device;
    switch (OpenDevice(name, device)) {
    case DeviceLookup::NotADevice:
        handled = false;
        return NO_ERROR;
    case DeviceLookup::Absent:
        handled = true;
        return ERROR_FILE_NOT_FOUND;
    case DeviceLookup::Opened:
        break;
    }
    handled = true;
    auto file = std::make_shared<OpenFile>();
    file->device = std::move(device);
    file->access = OPEN_ACCESS_READWRITE;
    *action = FILE_EXISTED;
    return AddOpenFile(std::move(file), handle);
}

} // namespace

// A file without a name loses its data with its last descriptor, so its whole size goes back to
// the drive's free space here, before the close.
OpenFile::~OpenFile() {
    if (fd < 0 || !closeFd) return;
    struct stat st;
    if (unnamed && CountsSpace(drive) && ::fstat(fd, &st) == 0)
        GiveBackSpace(drive, static_cast<std::uint64_t>(st.st_size));
    ::close(fd);
}

// The shared_ptr keeps the OpenFile alive for the caller even if another thread closes the handle
// meanwhile.
std::shared_ptr<OpenFile> FindFile(HFILE handle) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto it = table.files.find(handle);
    return it == table.files.end() ? nullptr : it->second;
}

bool IsFileOpen(const std::filesystem::path& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && IsFileOpen(st);
}

bool IsFileOpen(const struct stat& st) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const auto& [handle, file] : table.files) {
        (void)handle;
        if (file->closeFd && IsHostFile(*file, st.st_dev, st.st_ino)) return true;
    }
    return false;
}

// Each open of that host file stops counting as plain.
void NoteAttributesSet(const struct stat& st) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const auto& [handle, file] : table.files) {
        (void)handle;
        if (IsHostFile(*file, st.st_dev, st.st_ino)) file->attributesPlain = false;
    }
}

} // namespace cp

APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2) {
    if (!pszFileName || !phf || !pulAction) return ERROR_INVALID_PARAMETER;
    const ULONG access = fsOpenMode & cp::kAccessMask;
    const ULONG share = fsOpenMode & cp::kShareMask;
    // Access must be READONLY, WRITEONLY or READWRITE, and the share mode one of the four
    // OPEN_SHARE values from DENYREADWRITE to DENYNONE.
    if (access > OPEN_ACCESS_READWRITE || share < OPEN_SHARE_DENYREADWRITE ||
        share > OPEN_SHARE_DENYNONE)
        return ERROR_INVALID_ACCESS;
    // The low nibble is the action when the file exists, the high nibble the action when it does
    // not; any bit above the low byte is invalid.
    if ((fsOpenFlags & 0x0F) > OPEN_ACTION_REPLACE_IF_EXISTS || (fsOpenFlags & ~0xFFu) ||
        (fsOpenFlags & 0xF0) > OPEN_ACTION_CREATE_IF_NEW)
        return ERROR_INVALID_PARAMETER;

    bool handled = false;
    // A device name answers here, before any path resolution.
    if (APIRET rc = cp::OpenDeviceHandle(pszFileName, phf, pulAction, handled); handled) return rc;

    cp::ResolvedPath path;
    if (APIRET rc = cp::ResolvePath(pszFileName, path)) return rc;
    const ULONG ifExists = fsOpenFlags & 0x0F;
    const bool createIfNew = (fsOpenFlags & 0xF0) == OPEN_ACTION_CREATE_IF_NEW;
    // The program's own executable may only be opened read-only and only when it exists.
    if (path.selfExecutable &&
        (access != OPEN_ACCESS_READONLY || ifExists != OPEN_ACTION_OPEN_IF_EXISTS))
        return ERROR_ACCESS_DENIED;

    int flags = (access == OPEN_ACCESS_READONLY    ? O_RDONLY
                 : access == OPEN_ACCESS_WRITEONLY ? O_WRONLY
                                                   : O_RDWR);
    ULONG action = FILE_EXISTED;
    bool created = false;
    if (path.exists) {
        // What resolving saw of the entry serves, unless it is the program's own file.
        struct stat seen;
        if (path.statusKnown)
            seen = path.status;
        else if (::stat(path.host.c_str(), &seen) != 0)
            return cp::ErrorFromErrno(errno);
        if (S_ISDIR(seen.st_mode)) return ERROR_ACCESS_DENIED;
        if (!S_ISREG(seen.st_mode)) return ERROR_ACCESS_DENIED;
        if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
        if ((cp::Writes(access) || ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) &&
            cp::IsReadOnly(seen))
            return ERROR_ACCESS_DENIED;
        if (ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) {
            // Replacing truncates through the descriptor, which must be writable even when the
            // caller asked only to read.
            if (access == OPEN_ACCESS_READONLY) flags = (flags & ~O_ACCMODE) | O_RDWR;
            action = FILE_TRUNCATED;
        }
    } else {
        if (!createIfNew) return ERROR_OPEN_FAILED;
        if (APIRET rc = cp::CheckNewName(path)) return rc;
        if (access == OPEN_ACCESS_READONLY) flags = (flags & ~O_ACCMODE) | O_RDWR;
        // With O_EXCL, a name that appears between resolving and opening makes the open fail
        // instead of taking over that file.
        flags |= O_CREAT | O_EXCL;
        action = FILE_CREATED;
        created = true;
    }

    auto file = std::make_shared<cp::OpenFile>();
    APIRET openRc = NO_ERROR;
    struct stat st;
    file->fd = cp::OpenRegularFile(path.host, flags, 0666, openRc, &st);
    if (file->fd < 0) return openRc;
    // A file with other links may be one outside the machine: never written in place.
    if (!created && st.st_nlink > 1 &&
        (cp::Writes(access) || ifExists == OPEN_ACTION_REPLACE_IF_EXISTS))
        return ERROR_ACCESS_DENIED;
    if (created) cp::NoteNameAdded(path.host);
    file->drive = path.drive;
    file->hostDevice = st.st_dev;
    file->hostInode = st.st_ino;
    file->host = path.host;
    file->access = access;
    file->share = share;
    // A file just created has no stored attributes; with its owner's write permission it is a
    // normal file already.
    const ULONG attributes = ulAttribute & ~FILE_DIRECTORY;
    // For example, a new file asked with ulAttribute FILE_NORMAL and owner write permission is
    // plain, and the SetAttributes call below is skipped.
    file->attributesPlain = created && attributes == FILE_NORMAL && (st.st_mode & S_IWUSR);
    // A sharing conflict found here also removes a file this call has just created.
    APIRET rc = cp::AddOpenFile(file, phf);
    auto removeCreated = [&] {
        if (created && ::unlink(path.host.c_str()) == 0) cp::NoteNameRemoved(path.host);
    };
    if (rc != NO_ERROR) {
        removeCreated();
        return rc;
    }
    // Truncate and size only once the open is known not to conflict with another.
    if (action == FILE_TRUNCATED || created) {
        // A new file is empty already; cutting it to zero anyway makes ext4 flush it on close.
        const bool sized = !(created && cbFile == 0);
        // The new size is counted against the drive: a new file with cbFile 4096 takes 4096 bytes
        // of free space, and a truncated file gives back what it held.
        if (sized) rc = cp::ResizeCounted(file->fd, path.drive, static_cast<off_t>(cbFile));
        if (!rc && !file->attributesPlain) rc = cp::SetAttributes(path.host, attributes);
        if (rc) {
            // Closing drops the handle; the local `file` still holds the descriptor until this
            // call returns.
            DosClose(*phf);
            removeCreated();
            return rc;
        }
    }
    *pulAction = action;
    return NO_ERROR;
}

// Erasing drops only the table's reference, so a call still holding the file from FindFile
// finishes on an open descriptor.
APIRET DosClose(HFILE hFile) {
    cp::HandleTable& table = cp::Table();
    std::lock_guard lock(table.mutex);
    const auto it = table.files.find(hFile);
    if (it == table.files.end()) return ERROR_INVALID_HANDLE;
    table.files.erase(it);
    return NO_ERROR;
}

// Reads in a loop until cbRead bytes are in or end of file, retrying on EINTR; on an error
// *pcbActual keeps the count read so far.
APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    if (!pcbActual || (!pBuffer && cbRead)) return ERROR_INVALID_PARAMETER;
    const auto file = cp::FindFile(hFile);
    if (!file) return ERROR_INVALID_HANDLE;
    *pcbActual = 0;
    if (file->device) return ERROR_INVALID_FUNCTION;
    if (!cp::Reads(file->access)) return ERROR_ACCESS_DENIED;
    auto* out = static_cast<char*>(pBuffer);
    while (*pcbActual < cbRead) {
        const ssize_t got = ::read(file->fd, out + *pcbActual, cbRead - *pcbActual);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return cp::ErrorFromErrno(errno);
        if (got == 0) break;
        *pcbActual += static_cast<ULONG>(got);
    }
    return NO_ERROR;
}

// Writes at the descriptor's position (append is false), and *pcbActual reports how many bytes
// fitted even when rc is ERROR_DISK_FULL.
APIRET DosWrite(HFILE hFile, const VOID* pBuffer, ULONG cbWrite, PULONG pcbActual) {
    if (!pcbActual || (!pBuffer && cbWrite)) return ERROR_INVALID_PARAMETER;
    const auto file = cp::FindFile(hFile);
    if (!file) return ERROR_INVALID_HANDLE;
    *pcbActual = 0;
    if (file->device) return ERROR_INVALID_FUNCTION;
    if (!cp::Writes(file->access)) return ERROR_ACCESS_DENIED;
    APIRET rc = NO_ERROR;
    *pcbActual =
        static_cast<ULONG>(cp::WriteCounted(file->fd, file->drive, false, pBuffer, cbWrite, rc));
    return rc;
}

// The target is worked out here before the descriptor is moved to it: at position 10 with
// FILE_CURRENT and ib -20 it is -10, and the call fails with ERROR_NEGATIVE_SEEK before the second
// lseek.
APIRET DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
    const auto file = cp::FindFile(hFile);
    if (!file) return ERROR_INVALID_HANDLE;
    if (file->device) return ERROR_INVALID_FUNCTION;
    const int whence = method == FILE_BEGIN     ? SEEK_SET
                       : method == FILE_CURRENT ? SEEK_CUR
                       : method == FILE_END     ? SEEK_END
                                                : -1;
    if (whence < 0) return ERROR_INVALID_FUNCTION;
    const off_t base = whence == SEEK_SET ? 0 : ::lseek(file->fd, 0, whence);
    if (base < 0) return cp::ErrorFromErrno(errno);
    const off_t target = base + ib;
    if (target < 0) return ERROR_NEGATIVE_SEEK;
    // A position above the largest ULONG could not be reported in ibActual, so it is refused.
    if (target > off_t(std::numeric_limits<ULONG>::max())) return ERROR_SEEK;
    if (::lseek(file->fd, target, SEEK_SET) < 0) return cp::ErrorFromErrno(errno);
    if (ibActual) *ibActual = static_cast<ULONG>(target);
    return NO_ERROR;
}

// Growing takes free space from the drive and shrinking gives it back, both through ResizeCounted.
APIRET DosSetFileSize(HFILE hFile, ULONG cbSize) {
    const auto file = cp::FindFile(hFile);
    if (!file) return ERROR_INVALID_HANDLE;
    if (file->device) return ERROR_INVALID_FUNCTION;
    if (!cp::Writes(file->access)) return ERROR_ACCESS_DENIED;
    return cp::ResizeCounted(file->fd, file->drive, static_cast<off_t>(cbSize));
}

// The level and the buffer size are checked before whether the handle is a device.
APIRET DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf) {
    const auto file = cp::FindFile(hf);
    if (!file) return ERROR_INVALID_HANDLE;
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (!pInfo || cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    if (file->device) return ERROR_INVALID_FUNCTION;
    APIRET rc = NO_ERROR;
    if (!cp::QueryStatus(file->fd, file->host, *static_cast<PFILESTATUS3>(pInfo), rc)) return rc;
    return NO_ERROR;
}

// Only a device handle takes IOCtls; the device answers them itself.
APIRET DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function, PVOID pParams, ULONG cbParmLenMax,
                   PULONG pcbParmLen, PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen) {
    const auto file = cp::FindFile(hDevice);
    if (!file) return ERROR_INVALID_HANDLE;
    if (!file->device) return ERROR_INVALID_FUNCTION;
    return file->device->IoCtl(category, function, pParams, cbParmLenMax, pcbParmLen, pData,
                               cbDataLenMax, pcbDataLen);
}
