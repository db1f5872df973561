/*
 * Opens the DOS$ device and sends it one IOCtl with no parameters or data, then closes it; a
 * failed open returns at once.
 */
#include "restart_request.h"

#include "os2_cp.h"

namespace {

constexpr ULONG kDosCategory = 0xD5;
constexpr ULONG kRestartFunction = 0xAB;

} // namespace

void RequestRestart() {
    HFILE device = 0;
    ULONG action = 0;
    if (DosOpen("\\DEV\\DOS$", &device, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, nullptr) != NO_ERROR)
        return;
    DosDevIOCtl(device, kDosCategory, kRestartFunction, nullptr, 0, nullptr, nullptr, 0, nullptr);
    DosClose(device);
}
