/*
 * Drives the Progress and Completion pages. InitialiseProgressPage starts the install thread,
 * ShowProgress moves the slider arm on each UM_PROGRESS, and FinishInstallation, on
 * UM_INSTALL_ENDED, finishes a completed installation or offers to undo one that was not
 * completed. Every end path sets InstallOutcome, and for a failed thread start or an accepted undo
 * CopiedFilesRemoved too, then posts a Next so the wizard moves on by itself.
 * InitialiseCompletionPage then picks the reboot choice and the texts from those values, and
 * Finish requests a restart when the first choice is ticked.
 */
#include "progress_page.h"

#include "config_sys_editor.h"
#include "desktop_objects.h"
#include "install_log.h"
#include "install_state.h"
#include "install_thread.h"
#include "installer_ids.h"
#include "installer_variables.h"
#include "message_boxes.h"
#include "os2_process.h"
#include "progress_steps.h"
#include "restart_request.h"
#include "section_undo.h"
#include "startup_state.h"
#include "uninstall_program.h"
#include "wizard_messages.h"
#include "wizard_state.h"

#include <string>

namespace {

constexpr ULONG kUndoQuestionStyle = MB_YESNO | MB_INFORMATION | MB_SYSTEMMODAL | MB_MOVEABLE;

constexpr const char kNotCompletedTitle[] = "{product} Installation Not Completed";
constexpr const char kRemovedText[] =
    "Installation of {product} was not completed.  The files that were already copied have "
    "been removed and the files they replaced have been put back.  Nothing on your computer has "
    "changed.";
constexpr const char kKeptText[] =
    "Installation of {product} was not completed.  The files that were already copied have "
    "been kept; the files they replaced are saved in the folder KVBACKUP beside the install log.";
constexpr const char kConfigWarningText[] =
    "Installation of {product} is complete, but CONFIG.SYS could not be changed.  Please add "
    "the line shown before to CONFIG.SYS yourself, then reboot for the changes to take effect.";
constexpr const char kConfigNotice[] =
    "CONFIG.SYS could not be changed.  Please add this line to it yourself:  %s";
constexpr const char kThreadText[] =
    "The installation could not be started: the system has too little memory.  Nothing on your "
    "computer has changed.";

void EnableBackAndNext(HWND page, BOOL enable) {
    WinEnableControl(page, ID_BACK, enable);
    WinEnableControl(page, ID_NEXT, enable);
}

// A text of this page with the product's name in it.
std::string ProductText(const char* text) {
    // Every {product} is replaced, so kNotCompletedTitle becomes the product name followed by
    // "Installation Not Completed".
    return ReplaceAll(text, "{product}", installerHeader.ProductName);
}

} // namespace

LONG ProgressArmPosition(LONG barLength, LONG done, LONG total) {
    return static_cast<LONG>(BarPixelsFilled(barLength, done, total)) - 1;
}

void InitialiseProgressPage(HWND page) {
    EnableBackAndNext(page, FALSE);
    TID thread = 0;
    // On failure only Next is enabled, and a Next is posted. The wizard then reaches Completion
    // with a Failed outcome and copied files counted as removed, which selects the not-completed
    // title and kRemovedText there.
    if (DosCreateThread(&thread, InstallThread, 0, CREATE_READY, WorkerThreadStack) != NO_ERROR) {
        // Without its thread nothing was installed; the Completion page says so.
        ErrorBox("%s", kThreadText);
        InstallOutcome = InstallOutcomeValue::Failed;
        CopiedFilesRemoved = true;
        WinEnableControl(page, ID_NEXT, TRUE);
        WinPostMsg(page, WM_COMMAND, MPFROMSHORT(ID_NEXT), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    }
}

void ShowProgress(HWND page) {
    // No update is drawn while ExtractingSupportFile is set. The counts are read fresh, so the
    // next UM_PROGRESS shows the current state.
    if (ExtractingSupportFile.load()) return;
    HWND bar = WinWindowFromID(page, ID_PROGRESS_BAR);
    // A length of 0 means not yet known. The bar is queried once, and its length comes from the
    // second short of the reply and is then cached.
    if (ProgressBarLength.load() == 0 && bar) {
        MRESULT info = WinSendMsg(bar, SLM_QUERYSLIDERINFO,
                                  MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPVOID);
        ProgressBarLength = SHORT2FROMMR(info);
    }
    LONG position =
        ProgressArmPosition(ProgressBarLength.load(), selectedPackage.MembersDone.load(),
                            selectedPackage.MembersTotal.load());
    // Without a bar the position is computed but never sent.
    if (bar)
        WinSendMsg(bar, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
                   MPFROMLONG(position));
}

void FinishInstallation(HWND page) {
    EnableBackAndNext(page, FALSE);
    // After a complete installation, an unwritten CONFIG.SYS leads to a notice with the lines to
    // add and an InstalledWithWarning outcome. Completion then shows kConfigWarningText, which
    // refers to that notice.
    if (InstallState.load() == InstallStateValue::Completed) {
        CreateDesktopObjects();
        CreateUninstallObject();
        const ConfigSysEditResult edit = EditConfigSys();
        if (edit.written) {
            InstallOutcome = InstallOutcomeValue::Installed;
        } else {
            NoticeBox(kConfigNotice, JoinLines(edit.linesToAdd).c_str());
            InstallOutcome = InstallOutcomeValue::InstalledWithWarning;
        }
    } else {
        // Any state other than Completed counts as not completed: an Error reason gives Failed,
        // and every other reason gives Aborted.
        InstallOutcome = AbortReason.load() == AbortReasonValue::Error
                             ? InstallOutcomeValue::Failed
                             : InstallOutcomeValue::Aborted;
        // On No, CopiedFilesRemoved is left as it was, so Completion normally shows kKeptText.
        if (YesNoBox(YesNoQuestion::DeleteCopiedFiles,
                     "Do you wish to delete the files that were already copied?",
                     kUndoQuestionStyle)) {
            // "<Removed>" is on the disk before the first file goes, "<End>" follows the last:
            // an undo that is interrupted is taken up again at the next start.
            WriteRemovedMark();
            UndoSection(installerHeader.ProductName.c_str(), installerHeader.Version.c_str());
            EndSection(false);
            CopiedFilesRemoved = true;
            // The count goes back to 0 and a UM_PROGRESS is posted, so the bar shows the copied
            // files gone.
            selectedPackage.MembersDone = 0;
            WinPostMsg(WizardWindow.load(), UM_PROGRESS, MPVOID, MPVOID);
        }
    }
    // Every path ends here: Next is enabled and a posted Next moves the wizard on to Completion.
    WinEnableControl(page, ID_NEXT, TRUE);
    WinPostMsg(page, WM_COMMAND, MPFROMSHORT(ID_NEXT), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

void InitialiseCompletionPage(HWND page) {
    WinEnableControl(page, ID_BACK, FALSE);
    WinEnableControl(page, ID_NEXT, TRUE);
    // The undo path has already called EndSection; this call covers the other outcomes when
    // SectionEnded is not yet set.
    if (!SectionEnded.load()) EndSection(false);
    const InstallOutcomeValue outcome = InstallOutcome.load();
    // A complete installation keeps the template's title and text.
    if (outcome == InstallOutcomeValue::Installed) {
        // "Reboot now" is the recommended choice after a complete installation.
        WinCheckButton(page, ID_CHOICE_1, 1);
        return;
    }
    // Otherwise the page says what happened, and nothing recommends a restart.
    WinCheckButton(page, ID_REBOOT_LATER, 1);
    // With the warning, only the text changes and the title stays.
    if (outcome == InstallOutcomeValue::InstalledWithWarning) {
        WinSetDlgItemText(page, ID_PAGE_TEXT, ProductText(kConfigWarningText).c_str());
        return;
    }
    // Failed and Aborted both replace the title and the text.
    WinSetDlgItemText(page, ID_PAGE_TITLE, ProductText(kNotCompletedTitle).c_str());
    WinSetDlgItemText(page, ID_PAGE_TEXT,
                      ProductText(CopiedFilesRemoved.load() ? kRemovedText : kKeptText).c_str());
}

// Reads the Completion page's first choice; NextPressed calls this before the dialog is dismissed
// to leave the wizard.
void Finish(HWND page) {
    if (WinQueryButtonCheckstate(page, ID_CHOICE_1)) RequestRestart();
}
