/*
 * Removes the installed product, using the install log's records, behind a Yes/No question and a
 * modal progress dialog. RunUninstall checks the log, asks, writes an Uninstall record into a new
 * log section and opens the dialog. The dialog's WM_INITDLG starts RemovalThread, which runs
 * RemoveInstallations, sends UM_PROGRESS for due files and sends UM_INSTALL_ENDED at the end. The
 * file-scope removal record carries the installations, counts, bar length and dialog handle
 * between the two threads. ShowReport fills the end texts and only then enables Next, the only way
 * out of the dialog.
 */
#include "uninstall_dialog.h"

#include "boot_drive.h"
#include "exit_codes.h"
#include "install_log.h"
#include "installer_ids.h"
#include "installer_variables.h"
#include "log_records.h"
#include "message_boxes.h"
#include "os2.h"
#include "progress_page.h"
#include "progress_steps.h"
#include "startup_state.h"
#include "unattended_run.h"
#include "uninstall.h"
#include "wizard_messages.h"
#include "wizard_state.h"

#include <atomic>
#include <string>

namespace {

constexpr ULONG kQuestionStyle = MB_YESNO | MB_QUERY | MB_SYSTEMMODAL | MB_MOVEABLE;

constexpr const char kNoLogText[] =
    "The install log \"%s\" cannot be read, so {product} cannot be removed.  Nothing was changed.";
constexpr const char kNotInstalledText[] =
    "{product} is not installed on this computer.  Nothing was changed.";
constexpr const char kConfirmText[] =
    "Do you want to remove {product} {version} from {dir} and put back the files and settings "
    "it replaced?";
constexpr const char kChangedFileText[] =
    "The file \"%s\" was changed after {product} installed it.  Delete it anyway?";
constexpr const char kThreadText[] =
    "The removal could not be started: the system has too little memory.  Nothing was changed.";

// Fills {product} and {version} from the installer header; {dir} is left to the caller, as in the
// confirmation text.
std::string ProductText(const std::string& text) {
    std::string out = ReplaceAll(text, "{product}", installerHeader.ProductName);
    return ReplaceAll(out, "{version}", installerHeader.Version);
}

// What the removal works on; set before its dialog opens, read by its thread.
struct RemovalRun {
    std::vector<const LogSection*> installations;
    RemovalReport report;
    int filesTotal = 0;
    std::atomic<int> filesDone{0};
    std::atomic<LONG> barLength{0}; // measured by the dialog at its first progress message
    HWND dialog = NULLHANDLE;
};
// The single instance that RunUninstall fills, the dialog procedure updates and the removal thread
// reads.
RemovalRun removal;

bool AskDeleteChanged(const std::string& path) {
    const std::string format = ProductText(kChangedFileText);
    char text[1200];
    // The format holds one %s for the path; snprintf cuts the finished text at 1199 characters.
    std::snprintf(text, sizeof text, format.c_str(), path.c_str());
    return YesNoBox(YesNoQuestion::DeleteChangedFile, text, kQuestionStyle);
}

void APIENTRY RemovalThread(ULONG) {
    // The thread gets its own anchor block and message queue, which PM needs before the thread can
    // send to the dialog or show the changed-file question.
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    RemovalCallbacks callbacks;
    ProgressSteps steps;
    callbacks.progress = [&steps] {
        // fetch_add returns the count from before this file, so the first file gives done 1.
        const int done = removal.filesDone.fetch_add(1) + 1;
        // Only counts that Due accepts reach the dialog; barLength is 0 until the dialog has
        // measured the bar.
        if (steps.Due(done, removal.filesTotal, removal.barLength.load()))
            WinSendMsg(removal.dialog, UM_PROGRESS, nullptr, nullptr);
    };
    callbacks.deleteChanged = AskDeleteChanged;
    removal.report = RemoveInstallations(removal.installations, callbacks);
    // Sent, not posted: the thread waits until ShowReport has run before it tears down its queue.
    WinSendMsg(removal.dialog, UM_INSTALL_ENDED, nullptr, nullptr);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

std::string JoinPaths(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths)
        text += (text.empty() ? "" : ", ") + path;
    return text;
}

// The end: what went, what stayed and why, and whether a restart is needed.
void ShowReport(HWND dialog) {
    const RemovalReport& r = removal.report;
    WinSetDlgItemText(dialog, ID_PAGE_TITLE, ProductText("{product} Removed").c_str());
    std::string summary = ProductText("{product} has been removed from your computer.");
    if (r.configChanged) summary += "  You must reboot for the changes to take effect.";
    WinSetDlgItemText(dialog, ID_TEXT_2, summary.c_str());
    // An n of 1 gives "1 file"; any other n, 0 included, gives "n files".
    auto files = [](int n) { return std::to_string(n) + (n == 1 ? " file" : " files"); };
    std::string details =
        files(r.filesDeleted) + (r.filesDeleted == 1 ? " was" : " were") + " deleted.";
    if (r.originalsRestored > 0)
        details += "  " + files(r.originalsRestored) + " it had replaced " +
                   (r.originalsRestored == 1 ? "was" : "were") + " put back.";
    if (!r.keptFiles.empty())
        details +=
            "  Kept, because they were changed after the installation: " + JoinPaths(r.keptFiles) +
            ".";
    if (!r.undeletedFiles.empty())
        details += "  Could not be deleted: " + JoinPaths(r.undeletedFiles) + ".";
    if (!r.keptFolders.empty())
        details += ProductText("  Kept, because they hold files that are not {product}'s: ") +
                   JoinPaths(r.keptFolders) + ".";
    if (r.configFailed)
        details += ProductText("  CONFIG.SYS could not be changed: please take out the lines "
                               "{product} added to it yourself.");
    WinSetDlgItemText(dialog, ID_TEXT_3, details.c_str());
    // Enabling Next here is what lets WM_COMMAND and WM_CLOSE end the dialog; until now both are
    // ignored.
    WinEnableControl(dialog, ID_NEXT, TRUE);
    if (RunsUnattended()) {
        SayUnattended(summary);
        SayUnattended(details);
        // Posted rather than sent, so this handler and the thread's WinSendMsg return before the
        // dialog is dismissed as if Next had been pressed.
        WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(ID_NEXT), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    }
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, ID_NEXT));
}

MRESULT EXPENTRY RemovalDialogProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG: {
        // Stored before the thread starts, since the thread's messages go to removal.dialog.
        removal.dialog = dialog;
        WinSetWindowText(dialog, BoxCaption());
        // In the middle of the screen, where the wizard's pages open.
        SWP swp{};
        // Centres only when the position query succeeds; SWP_MOVE keeps the size, so the zero
        // width and height are ignored.
        if (WinQueryWindowPos(dialog, &swp))
            WinSetWindowPos(
                dialog, HWND_TOP, (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - swp.cx) / 2,
                (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - swp.cy) / 2, 0, 0, SWP_MOVE);
        TID thread = 0;
        if (DosCreateThread(&thread, RemovalThread, 0, CREATE_READY, WorkerThreadStack) !=
            NO_ERROR) {
            // The dialog ends with DID_ERROR, which RunUninstall turns into ExitFailed.
            NoticeBox("%s", kThreadText);
            WinDismissDlg(dialog, DID_ERROR);
        }
        return MRFROMLONG(FALSE);
    }
    case UM_PROGRESS: {
        HWND bar = WinWindowFromID(dialog, ID_PROGRESS_BAR);
        // With SMA_RANGEVALUE the high short of the reply is the bar's length in pixels, which is
        // also kept for the thread's Due test.
        MRESULT info = WinSendMsg(bar, SLM_QUERYSLIDERINFO,
                                  MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPVOID);
        removal.barLength = SHORT2FROMMR(info);
        const LONG position =
            ProgressArmPosition(SHORT2FROMMR(info), removal.filesDone.load(), removal.filesTotal);
        WinSendMsg(bar, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
                   MPFROMLONG(position));
        return MRFROMLONG(0);
    }
    case UM_INSTALL_ENDED:
        ShowReport(dialog);
        return MRFROMLONG(0);
    case WM_COMMAND:
        // Next is enabled only by ShowReport, so presses during the removal are ignored.
        if (SHORT1FROMMP(mp1) == ID_NEXT && WinIsWindowEnabled(WinWindowFromID(dialog, ID_NEXT)))
            WinDismissDlg(dialog, ID_NEXT);
        return MRFROMLONG(0);
    case WM_CLOSE:
        // The removal runs to its end; once it has, closing is Finish.
        if (WinIsWindowEnabled(WinWindowFromID(dialog, ID_NEXT))) WinDismissDlg(dialog, ID_NEXT);
        return MRFROMLONG(0);
    }
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

} // namespace

int RunUninstall() {
    UseBoxCaption(ProductText("Removing {product}"));
    bool readable = false;
    const std::vector<LogSection> sections = ReadLogSections(defaultPaths.InstallLog, &readable);
    FILESTATUS3 status{};
    const bool logThere = DosQueryPathInfo(defaultPaths.InstallLog.c_str(), FIL_STANDARD, &status,
                                           sizeof status) == NO_ERROR;
    // A log that is there but cannot be read stops the removal; a missing log goes on and finds no
    // installations below.
    if (!readable && logThere) {
        NoticeBox(ProductText(kNoLogText).c_str(), defaultPaths.InstallLog.c_str());
        return ExitNotInstalled;
    }
    removal.installations = InstallationsToRemove(sections, installerHeader.ProductName);
    if (removal.installations.empty()) {
        NoticeBox("%s", ProductText(kNotInstalledText).c_str());
        return ExitNotInstalled;
    }
    // The question names the directory of the first installation found.
    const std::string dir = InstalledDirectory(*removal.installations.front());
    const std::string question = ReplaceAll(ProductText(kConfirmText), "{dir}", dir);
    // Answering No returns before the log is opened, so nothing is written.
    if (!YesNoBox(YesNoQuestion::RemoveProduct, question.c_str(), kQuestionStyle))
        return ExitLeftUnchanged;
    if (!OpenLog()) {
        ErrorBox("Log file \"%s\" open failed! Installation aborted!",
                 defaultPaths.InstallLog.c_str());
        return ExitRefused;
    }
    WriteSectionHeader(installerHeader.ProductName.c_str(), installerHeader.Version.c_str());
    // On the disk before anything goes: an interrupted removal is finished at the next start.
    WriteLogRecord(logtag::Uninstall, {dir}, true);
    // Set before the dialog opens, because the thread's progress tests use this total.
    removal.filesTotal = InstalledFileCount(removal.installations);
    const ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, RemovalDialogProc, NULLHANDLE,
                                   DLG_UNINSTALL, nullptr);
    EndSection(false);
    // DID_ERROR comes from a thread that could not start or a dialog that could not be created;
    // any other end returns ExitInstalled.
    return result == DID_ERROR ? ExitFailed : ExitInstalled;
}
