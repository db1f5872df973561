/*
 * Runs the installation on a thread of its own, with its own message queue for the boxes. It opens
 * the log, writes the section header and the destination, begins the backup, creates and enters
 * the base directory, and then extracts each selected package in order. InstallState and
 * AbortReason, set here and by the boxes, decide the final message and whether the run is marked
 * as extracted and finished. ExtractSupportFile reuses the extractor to pull a single member of
 * package 0 into the boot drive's root.
 */
#include "install_thread.h"

#include "boot_drive.h"
#include "current_directory.h"
#include "extraction_driver.h"
#include "install_choices.h"
#include "install_log.h"
#include "install_state.h"
#include "installation_finish.h"
#include "installer_variables.h"
#include "log_records.h"
#include "message_boxes.h"
#include "package_selection.h"
#include "payload_failures.h"
#include "saved_originals.h"
#include "self_file_reader.h"
#include "startup_state.h"
#include "wizard_notices.h"

#include <algorithm>
#include <string>

// Holds 1 only while ExtractSupportFile runs.
std::atomic<int> ExtractingSupportFile{0};

namespace {

std::atomic<PackageListener> packageListener{nullptr};

// The pointer is loaded once, so the call goes to the same listener that was tested; when none is
// set, nobody is told.
void TellPackage(int index, int number, int count, bool ended) {
    if (PackageListener listener = packageListener.load()) listener(index, number, count, ended);
}

// Room of the base directory's work copy.
constexpr std::size_t kBaseDirRoom = 1023;
constexpr ULONG kFinalMessageStyle = MB_OK | MB_ERROR | MB_SYSTEMMODAL | MB_MOVEABLE;

// Creates the base directory and each of its parents, from the first below the drive's root.
void CreateBaseDirectory(const std::string& base) {
    // Starting at index 3 skips the root's backslash: for C:\A\B this creates C:\A, then C:\A\B.
    for (std::size_t i = 3; i < base.size(); ++i)
        if (base[i] == '\\') CreateDirectoryLogged(base.substr(0, i));
    CreateDirectoryLogged(base);
}

// Makes the base directory current, so relative member paths land below it.
void EnterBaseDirectory() {
    std::string base = Variables().Value("%INSTALLPATH%");
    // An upper-case drive letter is needed below, since 'C' - '@' gives disk 3 and a lower-case
    // letter would not. The letter is stored back so that later uses see the same path.
    if (!base.empty() && base[0] >= 'a' && base[0] <= 'z') {
        base[0] = static_cast<char>(base[0] - 'a' + 'A');
        Variables().Set("%INSTALLPATH%", base);
    }
    if (base.size() > 2 && base[1] == ':' && base[2] == '\\')
        DosSetDefaultDisk(static_cast<ULONG>(base[0] - '@'));
    DosSetCurrentDir(base.c_str());
}

// A package whose marker cannot be found now was there at start-up: the installer file changed
// or is damaged. That ends the installation as an error, with its undo, like a damaged archive.
bool SelectPackageForInstallation(int index) {
    const PayloadFailure failure = DescribeFailure(SelectPackage(index));
    if (failure.text == nullptr) return true;
    ErrorBox("%s", failure.text);
    return false;
}

void ExtractSelectedPackages() {
    const int count = std::min(installerHeader.PackageCount, kMaxPackages);
    int selected = 0;
    // The selected packages are counted first, so each one can be reported as number n of the
    // selected total.
    for (int i = 0; i < count; ++i)
        if (InstallChoices.PackageSelected[i].load() == 1) ++selected;
    if (selected == 0) {
        NoticeBox("No packages selected for installation!");
        return;
    }
    int number = 0;
    for (int i = 0; i < count; ++i) {
        if (InstallChoices.PackageSelected[i].load() != 1) continue;
        // The state is checked before each package, so an abort during one package leaves the rest
        // unextracted.
        if (InstallState.load() == InstallStateValue::Aborted) break;
        if (!SelectPackageForInstallation(i)) break;
        ResetExtractionState();
        SetInstallStatus("Press \"Exit Installation\" to Abort.");
        TellPackage(i, ++number, selected, false);
        ExtractPackage(nullptr, ModeExtract);
        // A package cut short by an abort gets no ended notice.
        if (InstallState.load() != InstallStateValue::Aborted)
            TellPackage(i, number, selected, true);
    }
}

void ShowFinalMessage() {
    const char* text = nullptr;
    // An error takes precedence over a plain abort; a completed run shows no box.
    if (AbortReason.load() == AbortReasonValue::Error)
        text = "Error unpacking files, Installer may be corrupt!";
    else if (InstallState.load() == InstallStateValue::Aborted)
        text = "User aborted installation!";
    if (text != nullptr) OkBox(text, installerHeader.Title.c_str(), kFinalMessageStyle);
}

} // namespace

void APIENTRY InstallThread(ULONG) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    InstallState = InstallStateValue::Installing;

    if (!OpenLog()) {
        ErrorBox("Log file \"%s\" open failed! Installation aborted!",
                 defaultPaths.InstallLog.c_str());
        // Without a log there is no installation: the whole process exits with code 1 before any
        // directory is created.
        DosExit(EXIT_PROCESS, 1);
    }
    WriteSectionHeader(installerHeader.ProductName.c_str(), installerHeader.Version.c_str());
    WriteLogRecord(logtag::Destination, {Variables().Value("%USERPATH%")});
    BeginRunBackup();

    std::string base = Variables().Value("%INSTALLPATH%");
    if (base.size() > kBaseDirRoom) base.resize(kBaseDirRoom);
    CreateBaseDirectory(base);
    EnterBaseDirectory();

    ExtractSelectedPackages();
    ShowFinalMessage();
    if (InstallState.load() != InstallStateValue::Aborted) {
        InstallState = InstallStateValue::Completed;
        // From here an interrupted run is finished at the next start rather than undone.
        const bool activate = InstallChoices.ActivateDriver.load();
        // This record is forced to the disk before the finishing steps start.
        WriteLogRecord(logtag::Extracted, {activate ? "1" : "0"}, true);
        FinishExtractedInstallation(activate, nullptr);
    }

    // The end is announced on every path, whether the run was aborted or not.
    NotifyInstallEnded();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

void ListenToPackages(PackageListener listener) {
    packageListener = listener;
}

int ExtractSupportFile(const char* memberName) {
    ExtractingSupportFile = 1;
    // The member is written to the current directory, so the boot root is made current and any
    // file of that name is deleted first.
    ChangeToBootRoot();
    DosDelete(memberName);
    SelectPackageOrExit(0);
    ResetExtractionState();
    ExtractPackage(memberName, ModeExtract);
    ExtractingSupportFile = 0;
    // Always returns 0; failures show through the install state, as they do for any package.
    return 0;
}

void RemoveSupportFileLeftovers() {
    // Deletes the .kv$ file for each of the three names and the plain file for two of them;
    // readme.txt itself is kept.
    const std::string root = std::string(1, BootDriveLetter) + ":\\";
    for (const char* name : {"driver.tab", "license.txt", "readme.txt"})
        DosDelete((root + name + ".kv$").c_str());
    for (const char* name : {"driver.tab", "license.txt"})
        DosDelete((root + name).c_str());
}
