#include "install_thread.h"

#include "ace/extraction_driver.h"
#include "boot_drive.h"
#include "current_directory.h"
#include "install_choices.h"
#include "install_log.h"
#include "install_state.h"
#include "installer_variables.h"
#include "message_boxes.h"
#include "package_selection.h"
#include "setup_script.h"
#include "startup_state.h"
#include "wizard_messages.h"
#include "wizard_state.h"

#include <algorithm>
#include <string>

std::atomic<int> ExtractingSupportFile{0};

namespace {

// The progress page's status line below the bar.
constexpr ULONG kStatusTextId = 358;
// Room of the base directory's work copy.
constexpr std::size_t kBaseDirRoom = 1023;
constexpr ULONG kFinalMessageStyle = MB_OK | MB_ERROR | MB_SYSTEMMODAL | MB_MOVEABLE;

// The script path stands in quotes: the destination directory is the user's text and must
// reach the command processor as one word, whatever blanks or command characters it holds.
constexpr const char kSetupScriptArguments[] = "/c \"%USERPATH%\\disk\\setup.cmd\" orv ";

void CreateDirLogged(const std::string& path) {
    if (DosCreateDir(path.c_str(), nullptr) == NO_ERROR)
        WriteRecord("<NewDir>,%s\r\n", path.c_str());
}

// Creates the base directory and each of its parents, from the first below the drive's root.
void CreateBaseDirectory(const std::string& base) {
    for (std::size_t i = 3; i < base.size(); ++i)
        if (base[i] == '\\') CreateDirLogged(base.substr(0, i));
    CreateDirLogged(base);
}

// A configuration directory of the product's driver. Its parents are made first: no package
// carries the CONFIG folder, and a directory cannot be created below a missing one. Failures are
// passed over and nothing is logged.
void CreateConfigDirectory(const std::string& path) {
    for (std::size_t i = 3; i < path.size(); ++i)
        if (path[i] == '\\') DosCreateDir(path.substr(0, i).c_str(), nullptr);
    DosCreateDir(path.c_str(), nullptr);
}

// Makes the base directory current, so relative member paths land below it.
void EnterBaseDirectory() {
    std::string base = Variables().Value("%INSTALLPATH%");
    if (!base.empty() && base[0] >= 'a' && base[0] <= 'z') {
        base[0] = static_cast<char>(base[0] - 'a' + 'A');
        Variables().Set("%INSTALLPATH%", base);
    }
    if (base.size() > 2 && base[1] == ':' && base[2] == '\\')
        DosSetDefaultDisk(static_cast<ULONG>(base[0] - '@'));
    DosSetCurrentDir(base.c_str());
}

void ExtractSelectedPackages() {
    const int count = std::min<int>(installerHeader.PackageCount, static_cast<int>(MaxPackages));
    int selected = 0;
    for (int i = 0; i < count; ++i)
        if (InstallChoices.PackageSelected[i].load() == 1) ++selected;
    if (selected == 0) {
        NoticeBox("No packages selected for installation!");
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (InstallChoices.PackageSelected[i].load() != 1) continue;
        SelectPackageOrExit(i);
        ResetExtractionState();
        WinSetDlgItemText(WizardWindow.load(), kStatusTextId,
                          "Press \"Exit Installation\" to Abort.");
        ExtractPackage(nullptr, ModeExtract);
    }
}

void ShowFinalMessage() {
    const char* text = nullptr;
    if (AbortReason.load() == AbortReasonValue::Error)
        text = "Error unpacking files, Installer may be corrupt!";
    else if (InstallState.load() == InstallStateValue::Aborted)
        text = "User aborted installation!";
    if (text != nullptr)
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, installerHeader.Title.c_str(), 0,
                      kFinalMessageStyle);
}

} // namespace

void APIENTRY InstallThread(ULONG) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    InstallState = InstallStateValue::Installing;

    if (!OpenLog()) {
        ErrorBox("Log file \"%s\" open failed! Installation aborted!",
                 defaultPaths.InstallLog.c_str());
        DosExit(EXIT_PROCESS, 1);
    }
    WriteSectionHeader(installerHeader.ProductName.c_str(), installerHeader.Version.c_str());

    std::string base = Variables().Value("%INSTALLPATH%");
    if (base.size() > kBaseDirRoom) base.resize(kBaseDirRoom);
    CreateBaseDirectory(base);
    EnterBaseDirectory();

    ExtractSelectedPackages();
    ShowFinalMessage();
    if (InstallState.load() != InstallStateValue::Aborted)
        InstallState = InstallStateValue::Completed;

    for (const char* dir : {"%BOOTDRIVE%:\\OS2\\DRIVERS\\TESSARN\\CONFIG\\MODES",
                            "%BOOTDRIVE%:\\OS2\\DRIVERS\\TESSARN\\CONFIG\\OPTIONS"})
        CreateConfigDirectory(ExpandVariables(dir));
    ChangeDriveAndDir(ExpandVariables("%USERPATH%\\disk").c_str());
    DosCopy(defaultPaths.ConfigSys.c_str(), defaultPaths.ConfigBackup.c_str(), DCPY_EXISTING);

    if (InstallChoices.ActivateDriver.load() && InstallState.load() == InstallStateValue::Completed)
        RunSetupScript(ExpandVariables(kSetupScriptArguments).c_str());

    WinSendMsg(WizardWindow.load(), UM_INSTALL_ENDED, nullptr, nullptr);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

int ExtractSupportFile(const char* memberName) {
    ExtractingSupportFile = 1;
    ChangeToBootRoot();
    DosDelete(memberName);
    SelectPackageOrExit(0);
    ResetExtractionState();
    ExtractPackage(memberName, ModeExtract);
    ExtractingSupportFile = 0;
    return 0;
}
