#include "engine_doubles.h"

#include "boot_drive.h"
#include "browse_path.h"
#include "config_sys_editor.h"
#include "desktop_objects.h"
#include "detect/display_detection.h"
#include "install_choices.h"
#include "install_log.h"
#include "install_state.h"
#include "install_thread.h"
#include "installer_variables.h"
#include "os2_stdio.h"
#include "page_handlers.h"
#include "progress_page.h"
#include "section_undo.h"
#include "startup_state.h"
#include "uninstall_program.h"
#include "update/update_check.h"
#include "wizard_state.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {
std::atomic<int> installThreadRuns{0};
std::mutex callsMutex;
std::vector<std::string> calls;
void Note(std::string call) {
    std::lock_guard lock(callsMutex);
    calls.push_back(std::move(call));
}
} // namespace

// Returns a copy taken under the lock, so the caller can iterate it while other threads keep
// appending.
std::vector<std::string> EngineCalls() {
    std::lock_guard lock(callsMutex);
    return calls;
}

bool EngineCalled(const std::string& call) {
    std::lock_guard lock(callsMutex);
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

void ClearEngineCalls() {
    std::lock_guard lock(callsMutex);
    calls.clear();
}

// A function-local static, built on first use; ResetInstallerState assigns a fresh default object
// to it, which clears detectResult and supportFiles.
EngineDoubles& Engine() {
    static EngineDoubles engine;
    return engine;
}

void ResetInstallerState() {
    installThreadRuns = 0;
    Engine() = EngineDoubles{};
    ClearEngineCalls();
    // "C:\" matches the boot letter C set on the next line.
    BrowsePath = "C:\\";
    BootDriveLetter = 'C';
    Variables().ResetToInitialValues();
    InstallState = InstallStateValue::Idle;
    AbortReason = AbortReasonValue::None;
    WizardWindow = NULLHANDLE;
    CurrentPage = 0;
    AwaitingUpdateCheck = false;
    ProgressBarLength = 0;
    InstallChoices.LicenceAccepted = false;
    InstallChoices.CheckForUpdates = true;
    InstallChoices.KeepCurrentVersion = false;
    InstallChoices.DownloadSiteIndex = 0;
    InstallChoices.ExpressInstall = true;
    InstallChoices.DestinationDir[0] = '\0';
    InstallChoices.ActivateDriver = true;
    for (auto& selected : InstallChoices.PackageSelected)
        selected = 0;
    selectedPackage.MembersTotal = 0;
    selectedPackage.MembersDone = 0;
    ExtractingSupportFile = 0;
    SectionEnded = false;
    UpdateCheckRunning = false;
    NewerVersionFound = false;
    CheckEndedWithoutNewer = false;
}

std::atomic<int> ExtractingSupportFile{0};
std::atomic<bool> SectionEnded{false};
std::atomic<bool> UpdateCheckRunning{false};
std::atomic<bool> NewerVersionFound{false};
std::atomic<bool> CheckEndedWithoutNewer{false};

void ListenToPackages(PackageListener) {}

// Writes every supportFiles entry whose name matches into that file name through Os2Fopen; with
// duplicate names, the last entry's content is what remains. A file that cannot be opened is
// skipped, and the result is 0 in every case.
int ExtractSupportFile(const char* memberName) {
    Note(std::string("ExtractSupportFile ") + memberName);
    for (const auto& [name, content] : Engine().supportFiles)
        if (name == memberName) {
            OS2FILE* f = Os2Fopen(memberName, "wb");
            if (f) {
                Os2Fwrite(content.data(), 1, content.size(), f);
                Os2Fclose(f);
            }
        }
    return 0;
}

// Answers Engine().detectResult, which starts at -4.
int DetectDisplayAdapter(int request, const char* purpose, const char* tableName) {
    Note("DetectDisplayAdapter " + std::to_string(request) + " " + purpose + " " + tableName);
    return Engine().detectResult;
}

void APIENTRY InstallThread(ULONG) {
    Note("InstallThread");
    ++installThreadRuns;
}

int InstallThreadRuns() {
    return installThreadRuns.load();
}

void APIENTRY UpdateCheckThread(ULONG) {
    Note("UpdateCheckThread");
}

void ReportUpdateCheckNotStarted() {
    Note("ReportUpdateCheckNotStarted");
}

void CreateDesktopObjects() {
    Note("CreateDesktopObjects");
}

void CreateUninstallObject() {
    Note("CreateUninstallObject");
}

// Always reports success, with the second member left empty.
ConfigSysEditResult EditConfigSys() {
    Note("EditConfigSys");
    return {true, {}};
}

bool OpenLog() {
    return false;
}
void WriteSectionHeader(const char*, const char*) {}
void WriteRecord(const char*, ...) {}
void WriteRemovedMark() {
    Note("WriteRemovedMark");
}

void EndSection(bool removing) {
    Note(removing ? "EndSection yes" : "EndSection no");
}

// Besides recording the call, it sets SectionEnded, which callers can poll.
void UndoSection(const char* productName, const char* version) {
    Note(std::string("UndoSection ") + productName + " " + version);
    SectionEnded = true;
}
