#include "free_space.h"

#include "os2_cp.h"

#include <cstdint>

ULONG FreeMegabytes(ULONG driveNumber) {
    FSALLOCATE allocation{};
    // An empty removable drive must not stop the program with a system pop-up.
    DosError(FERR_DISABLEHARDERR);
    APIRET rc = DosQueryFSInfo(driveNumber, FSIL_ALLOC, &allocation, sizeof allocation);
    DosError(FERR_ENABLEHARDERR);
    if (rc != NO_ERROR) return 0;
    std::uint64_t bytes =
        std::uint64_t(allocation.cUnitAvail) * allocation.cSectorUnit * allocation.cbSector;
    std::uint64_t megabytes = bytes / 1048576;
    return megabytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<ULONG>(megabytes);
}
