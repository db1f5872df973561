// DosCopy of a file. The data goes into a temporary file beside the target, which then replaces
// the target in one rename: a copy that fails part way leaves the old target as it was.
#include "drive_paths.h"
#include "drive_space.h"
#include "file_attributes.h"
#include "file_kinds.h"
#include "folder_names.h"
#include "host_errors.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyChunk = 64 * 1024;

APIRET CopyData(int from, int to) {
    std::vector<char> buffer(kCopyChunk);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return cp::ErrorFromErrno(errno);
        if (got == 0) return NO_ERROR;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return cp::ErrorFromErrno(errno);
            done += put;
        }
    }
}

// The target drive's free space must hold the whole copy while the old target still exists, as
// the copy is written beside it before it replaces it.
APIRET CopyFile(const fs::path& source, const fs::path& target, char drive) {
    APIRET openRc = NO_ERROR;
    cp::UniqueFd in(cp::OpenRegularFile(source, O_RDONLY, 0, openRc));
    if (in.get() < 0) return openRc;
    struct stat st;
    if (::fstat(in.get(), &st) != 0) return cp::ErrorFromErrno(errno);
    const std::uint64_t size = std::uint64_t(st.st_size);
    if (const std::uint64_t taken = cp::TakeSpace(drive, size); taken < size) {
        cp::GiveBackSpace(drive, taken);
        return ERROR_DISK_FULL;
    }
    const std::uint64_t replaced = cp::FreedByRemoving(drive, target);

    // The temporary's name comes from the target's: what a copy that was cut off (the process
    // killed) left behind is cleared by the next copy to the same target.
    const std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".kvcopy")).string();
    auto create = [&] {
        return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    };
    int fd = create();
    if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0) fd = create();
    cp::UniqueFd out(fd);
    if (out.get() < 0) return cp::ErrorFromErrno(errno, true);
    APIRET rc = CopyData(in.get(), out.get());
    if (!rc && ::fchmod(out.get(), st.st_mode & 07777 & ~0022) != 0) rc = cp::ErrorFromErrno(errno);
    // The copy keeps the source's dates and times, as OS/2 does.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (!rc && ::futimens(out.get(), times) != 0) rc = cp::ErrorFromErrno(errno);
    if (!rc && ::fsync(out.get()) != 0) rc = cp::ErrorFromErrno(errno);
    if (out.Close() != 0 && !rc) rc = cp::ErrorFromErrno(errno);
    if (!rc) {
        const ULONG attributes = cp::QueryAttributes(source);
        // Attributes go on before the rename; a read-only bit last, once the data is in.
        rc = cp::SetAttributes(temporary, attributes);
    }
    if (!rc && ::rename(temporary.c_str(), target.c_str()) != 0) rc = cp::ErrorFromErrno(errno);
    if (rc) {
        ::unlink(temporary.c_str());
        cp::GiveBackSpace(drive, size);
        return rc;
    }
    cp::NoteNameAdded(target);
    cp::GiveBackSpace(drive, replaced);
    return NO_ERROR;
}

} // namespace

APIRET DosCopy(PCSZ pszSrc, PCSZ pszDst, ULONG ulOptions) {
    if (!pszSrc || !pszDst) return ERROR_INVALID_PARAMETER;
    if (ulOptions & ~ULONG(DCPY_EXISTING | DCPY_APPEND | DCPY_FAILEAS))
        return ERROR_INVALID_PARAMETER;
    if (ulOptions & DCPY_APPEND) return ERROR_NOT_SUPPORTED;
    cp::ResolvedPath source, target;
    if (APIRET rc = cp::ResolvePath(pszSrc, source)) return rc;
    if (APIRET rc = cp::ResolvePath(pszDst, target)) return rc;
    if (target.selfExecutable) return ERROR_ACCESS_DENIED;
    if (!source.exists) return ERROR_FILE_NOT_FOUND;
    std::error_code error;
    if (fs::is_directory(source.host, error)) return ERROR_NOT_SUPPORTED;
    if (APIRET rc = cp::CheckFileKind(source.host)) return rc;
    fs::path destination = target.host;
    if (!target.exists) {
        if (APIRET rc = cp::CheckNewName(target)) return rc;
    } else {
        if (fs::is_directory(target.host, error)) {
            // Copying into a folder keeps the source's name there.
            destination = fs::path(target.host) / fs::path(source.host).filename();
            if (fs::exists(destination, error) && !(ulOptions & DCPY_EXISTING))
                return ERROR_ACCESS_DENIED;
            if (cp::IsReservedName(destination.filename().string())) return ERROR_INVALID_NAME;
        } else if (!(ulOptions & DCPY_EXISTING)) {
            return ERROR_ACCESS_DENIED;
        }
        if (fs::equivalent(source.host, destination, error)) return ERROR_ACCESS_DENIED;
        if (fs::exists(destination, error) && cp::IsReadOnly(destination))
            return ERROR_ACCESS_DENIED;
    }
    return CopyFile(source.host, destination, target.drive);
}
