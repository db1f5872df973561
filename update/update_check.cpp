/*
 * Runs the online update check on its own thread. UpdateCheckThread sets up a PM anchor and queue,
 * moves to the boot drive's root, fetches the description through FtpGetFunction and reads it into
 * the web variables. HandBack publishes the outcome in the three atomic flags and returns control
 * to the wizard; ReportUpdateCheckNotStarted sets the same flags when no thread could be started.
 */
#include "update_check.h"

#include "current_directory.h"
#include "ftp_probe.h"
#include "install_state.h"
#include "installer_variables.h"
#include "message_boxes.h"
#include "update_description.h"
#include "update_server.h"
#include "wizard_notices.h"

std::atomic<bool> UpdateCheckRunning{false};
std::atomic<bool> NewerVersionFound{false};
std::atomic<bool> CheckEndedWithoutNewer{false};

namespace {

// Fetches the description into the current directory and reads it; false on any failure.
bool FetchAndReadDescription() {
    const PFNFTPGET ftpGet = FtpGetFunction.load();
    // FtpGetFunction is null when no FTP function has been loaded, and the check then counts as
    // failed.
    if (!ftpGet) return false;
    if (ftpGet(kUpdateServer, kUpdateUser, kUpdatePassword, nullptr, kUpdateLocalFile,
               kUpdateRemoteFile, "w", T_BINARY) != 0)
        return false;
    return ReadUpdateDescription(kUpdateLocalFile);
}

// The check only informs: a failure is reported, but leaves the installation as it was.
void ReportUnreachableServer() {
    // The install state is saved before the error box and restored after it, with AbortReason
    // cleared, so the failure does not end the installation.
    const InstallStateValue state = InstallState.load();
    ErrorBox("Unable to connect to Kelvane.  We cannot tell if you have the current version.");
    AbortReason = AbortReasonValue::None;
    InstallState = state;
}

void HandBack(bool newer) {
    // The outcome flags are stored before UpdateCheckRunning drops, so a reader that sees the
    // check finished also sees its result.
    NewerVersionFound = newer;
    CheckEndedWithoutNewer = !newer;
    UpdateCheckRunning = false;
    HandBackFromUpdateCheck();
}

} // namespace

void ReportUpdateCheckNotStarted() {
    NoticeBox("There is not enough memory to check for a newer version.  The installation "
              "continues with this version.");
    NewerVersionFound = false;
    CheckEndedWithoutNewer = true;
    UpdateCheckRunning = false;
}

void APIENTRY UpdateCheckThread(ULONG) {
    const HAB anchor = WinInitialize(0);
    const HMQ queue = WinCreateMsgQueue(anchor, 0);

    ChangeToBootRoot();
    bool newer = false;
    if (FetchAndReadDescription())
        newer = Variables().Value("%WEB_VER%") != Variables().Value("%VERSION%");
    else
        ReportUnreachableServer();
    HandBack(newer);

    WinDestroyMsgQueue(queue);
    WinTerminate(anchor);
}
