#include "progress_page.h"

#include "config_sys_editor.h"
#include "desktop_objects.h"
#include "install_log.h"
#include "install_state.h"
#include "install_thread.h"
#include "installer_ids.h"
#include "message_boxes.h"
#include "os2_process.h"
#include "restart_request.h"
#include "startup_state.h"
#include "wizard_messages.h"
#include "wizard_state.h"

std::atomic<LONG> ProgressBarLength{0};

namespace {

constexpr ULONG kThreadStack = 32768;
constexpr ULONG kUndoQuestionStyle = MB_YESNO | MB_INFORMATION | MB_SYSTEMMODAL | MB_MOVEABLE;

void EnableBackAndNext(HWND page, BOOL enable) {
    WinEnableControl(page, ID_BACK, enable);
    WinEnableControl(page, ID_NEXT, enable);
}

} // namespace

LONG ProgressArmPosition(LONG barLength, LONG done, LONG total) {
    LONG position = 0;
    if (total != 0) position = static_cast<LONG>(barLength * (static_cast<double>(done) / total));
    return position - 1;
}

void InitialiseProgressPage(HWND page) {
    EnableBackAndNext(page, FALSE);
    TID thread = 0;
    DosCreateThread(&thread, InstallThread, 0, CREATE_READY, kThreadStack);
}

void ShowProgress(HWND page) {
    if (ExtractingSupportFile.load()) return;
    HWND bar = WinWindowFromID(page, ID_PROGRESS_BAR);
    if (ProgressBarLength.load() == 0 && bar) {
        MRESULT info = WinSendMsg(bar, SLM_QUERYSLIDERINFO,
                                  MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPVOID);
        ProgressBarLength = SHORT2FROMMR(info);
    }
    LONG position =
        ProgressArmPosition(ProgressBarLength.load(), selectedPackage.MembersDone.load(),
                            selectedPackage.MembersTotal.load());
    if (bar)
        WinSendMsg(bar, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE),
                   MPFROMLONG(position));
}

void FinishInstallation(HWND page) {
    EnableBackAndNext(page, FALSE);
    if (InstallState.load() == InstallStateValue::Completed) {
        CreateDesktopObjects();
        EditConfigSys();
    } else {
        ULONG answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP,
                                     "Do you wish to delete the files that were already copied?",
                                     BoxCaption(), 0, kUndoQuestionStyle);
        if (answer == MBID_YES) {
            EndSection(true);
            UndoSection(installerHeader.ProductName.c_str(), installerHeader.Version.c_str());
            selectedPackage.MembersDone = 0;
            WinPostMsg(WizardWindow.load(), UM_PROGRESS, MPVOID, MPVOID);
        }
    }
    WinEnableControl(page, ID_NEXT, TRUE);
    WinPostMsg(page, WM_COMMAND, MPFROMSHORT(ID_NEXT), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

void InitialiseCompletionPage(HWND page) {
    // "Reboot now" is the recommended choice the page opens with.
    WinCheckButton(page, ID_CHOICE_1, 1);
    WinEnableControl(page, ID_BACK, FALSE);
    WinEnableControl(page, ID_NEXT, TRUE);
    if (!SectionEnded.load()) EndSection(false);
}

void Finish(HWND page) {
    if (WinQueryButtonCheckstate(page, ID_CHOICE_1)) RequestRestart();
}
