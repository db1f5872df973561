/*
 * Translates a host errno into the OS/2 return code a program expects for the same failure; any
 * errno not listed, and EIO, come back as ERROR_GEN_FAILURE.
 */
#include "host_errors.h"

#include <cerrno>

namespace cp {

APIRET ErrorFromErrno(int error, bool missingIsPath) {
    switch (error) {
    case 0:
        return NO_ERROR;
    case ENOENT:
        return missingIsPath ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    // Refusals that are not about permission, such as a directory where a file was wanted, an
    // existing name, a non-empty folder or a busy file, all come back as ERROR_ACCESS_DENIED.
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EIO:
        return ERROR_GEN_FAILURE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

} // namespace cp
