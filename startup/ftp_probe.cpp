#include "ftp_probe.h"

std::atomic<int> FtpClientAvailable{0};
std::atomic<PFNFTPGET> FtpGetFunction{nullptr};

void ProbeFtpClient() {
    HMODULE module = 0;
    if (DosLoadModule(nullptr, 0, "FTPAPI", &module) != NO_ERROR) return;
    PFN entry = nullptr;
    APIRET rc = DosQueryProcAddr(module, 0, "ftpget", &entry);
    // The lookup hands back a generic entry; the library's own signature is the transfer call's.
    FtpGetFunction = reinterpret_cast<PFNFTPGET>(reinterpret_cast<void (*)()>(entry));
    if (rc == NO_ERROR) FtpClientAvailable = 1;
}
