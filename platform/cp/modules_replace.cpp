// DosReplaceModule: on OS/2 a module in use keeps its file open and undeletable until it is
// released. Linux never blocks deleting or replacing a file in use, so releasing holds nothing;
// what remains is the optional backup and replacement copy.
#include "drive_paths.h"
#include "os2_cp.h"
#include "os2_process.h"

APIRET DosReplaceModule(PCSZ pszOldModule, PCSZ pszNewModule, PCSZ pszBackupModule) {
    if (pszOldModule == nullptr) return ERROR_INVALID_PARAMETER;
    cp::ResolvedPath old;
    if (APIRET rc = cp::ResolvePath(pszOldModule, old); rc != NO_ERROR) return rc;
    if (pszBackupModule != nullptr && pszNewModule == nullptr) return ERROR_INVALID_PARAMETER;
    if (pszBackupModule != nullptr && old.exists)
        if (APIRET rc = DosCopy(pszOldModule, pszBackupModule, DCPY_EXISTING); rc != NO_ERROR)
            return rc;
    if (pszNewModule != nullptr) return DosCopy(pszNewModule, pszOldModule, DCPY_EXISTING);
    return NO_ERROR;
}
