// DosResetBuffer: what was written through a handle reaches the disk before the call returns,
// so that a record written ahead of a change survives a power cut as well as a killed process.
#include "file_handles.h"

#include <unistd.h>

APIRET DosResetBuffer(HFILE hFile) {
    auto file = cp::FindFile(hFile);
    if (!file) return ERROR_INVALID_HANDLE;
    if (file->fd < 0) return NO_ERROR; // a device has nothing buffered
    return ::fsync(file->fd) == 0 ? NO_ERROR : ERROR_WRITE_FAULT;
}
