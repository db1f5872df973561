// DosQueryPathInfo, DosSetPathInfo and DosSetFileInfo, standard level: dates, times, sizes and
// attributes.
#include "dos_datetime.h"
#include "drive_paths.h"
#include "file_attributes.h"
#include "file_handles.h"
#include "file_status.h"
#include "host_errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

APIRET ResolveExisting(PCSZ name, cp::ResolvedPath& path) {
    if (APIRET rc = cp::ResolvePath(name, path)) return rc;
    if (!path.exists) return ERROR_FILE_NOT_FOUND;
    return NO_ERROR;
}

// The two host times a status sets: last access and last write.
APIRET PickTimes(const FILESTATUS3& status, timespec (&times)[2]);

// One of the two host times; a zero date and time leaves it as it is.
APIRET PickTime(FDATE date, FTIME time, timespec& out) {
    if (cp::IsZero(date, time)) {
        out.tv_sec = 0;
        out.tv_nsec = UTIME_OMIT;
        return NO_ERROR;
    }
    std::time_t when;
    if (!cp::FromDosDateTime(date, time, when)) return ERROR_INVALID_PARAMETER;
    out.tv_sec = when;
    out.tv_nsec = 0;
    return NO_ERROR;
}

APIRET PickTimes(const FILESTATUS3& status, timespec (&times)[2]) {
    if (APIRET rc = PickTime(status.fdateLastAccess, status.ftimeLastAccess, times[0])) return rc;
    // Usually both are the same date and time: converted once.
    if (std::memcmp(&status.fdateLastWrite, &status.fdateLastAccess, sizeof(FDATE)) == 0 &&
        std::memcmp(&status.ftimeLastWrite, &status.ftimeLastAccess, sizeof(FTIME)) == 0) {
        times[1] = times[0];
        return NO_ERROR;
    }
    return PickTime(status.fdateLastWrite, status.ftimeLastWrite, times[1]);
}

} // namespace

APIRET DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf) {
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (!pInfoBuf || cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    cp::ResolvedPath path;
    if (APIRET rc = ResolveExisting(pszPathName, path)) return rc;
    APIRET rc = NO_ERROR;
    if (!cp::QueryStatus(path.host, *static_cast<PFILESTATUS3>(pInfoBuf), rc)) return rc;
    return NO_ERROR;
}

// The creation date and time cannot be kept on the host and are accepted without effect.
APIRET DosSetPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf, ULONG) {
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (!pInfoBuf || cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    cp::ResolvedPath path;
    if (APIRET rc = ResolveExisting(pszPathName, path)) return rc;
    if (path.selfExecutable) return ERROR_ACCESS_DENIED;
    const auto& status = *static_cast<const FILESTATUS3*>(pInfoBuf);
    timespec times[2];
    if (APIRET rc = PickTimes(status, times)) return rc;
    if (::utimensat(AT_FDCWD, path.host.c_str(), times, 0) != 0) return cp::ErrorFromErrno(errno);
    // The times leave the kind and the permissions as resolving saw them.
    if (!path.statusKnown) return cp::SetAttributes(path.host, status.attrFile);
    cp::NoteAttributesSet(path.status);
    return cp::SetAttributes(path.host, status.attrFile, path.status);
}

// As DosSetPathInfo, on a file open for writing.
APIRET DosSetFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf) {
    const auto file = cp::FindFile(hf);
    if (!file) return ERROR_INVALID_HANDLE;
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (!pInfoBuf || cbInfoBuf < sizeof(FILESTATUS3)) return ERROR_BUFFER_OVERFLOW;
    if (file->device) return ERROR_INVALID_FUNCTION;
    if (file->access == OPEN_ACCESS_READONLY) return ERROR_ACCESS_DENIED;
    const auto& status = *static_cast<const FILESTATUS3*>(pInfoBuf);
    timespec times[2];
    if (APIRET rc = PickTimes(status, times)) return rc;
    if (::futimens(file->fd, times) != 0) return cp::ErrorFromErrno(errno);
    if (file->attributesPlain && status.attrFile == FILE_NORMAL) return NO_ERROR;
    file->attributesPlain = false;
    return cp::SetAttributes(file->fd, status.attrFile);
}
