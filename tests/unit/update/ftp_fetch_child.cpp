// Fetches the update description into C:\zader2.ini of the machine OS2_MACHINE names, as the
// update check does, in a process of its own so that a test can kill it during the transfer.
// Exit code: ftpget's result (0, or 1 for its -1).
#include "ftp_client.h"
#include "os2_process.h"
#include "update_server.h"

int main() {
    return cp::FtpGetEntry(kUpdateServer, kUpdateUser, kUpdatePassword, nullptr, "C:\\zader2.ini",
                           kUpdateRemoteFile, "w", T_BINARY) == 0
               ? 0
               : 1;
}
