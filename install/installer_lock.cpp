/*
 * Creates the machine-wide named mutex and takes it without waiting; the static handle keeps it
 * for the process, so later calls return true at once.
 */
#include "installer_lock.h"

#include "os2.h"

namespace {
constexpr const char kLockName[] = "\\SEM32\\KVINST\\INSTALLER";
} // namespace

bool TakeInstallerLock() {
    static HMTX lock = 0;
    if (lock != 0) return true;
    HMTX handle = 0;
    if (DosCreateMutexSem(kLockName, &handle, DC_SEM_SHARED, FALSE) != NO_ERROR) return false;
    if (DosRequestMutexSem(handle, SEM_IMMEDIATE_RETURN) != NO_ERROR) {
        DosCloseMutexSem(handle);
        return false;
    }
    lock = handle;
    return true;
}
