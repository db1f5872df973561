/*
 * Looks at the last install-log section of this product and, when it has no <End>, deals with that
 * interrupted run. The user is asked first, and the log is opened only after that. A removal
 * section is run again over the same installations. A run that logged <Extracted> and is not
 * marked removed is finished through FinishRun; any other run has its records undone. Every path
 * that opens the log closes the section with EndSection(false), whether the answer was Yes or No.
 */
#include "interrupted_run.h"

#include "boot_drive.h"
#include "config_sys_editor.h"
#include "desktop_objects.h"
#include "install_choices.h"
#include "install_log.h"
#include "installation_finish.h"
#include "installer_variables.h"
#include "log_records.h"
#include "message_boxes.h"
#include "saved_originals.h"
#include "section_undo.h"
#include "startup_state.h"
#include "uninstall.h"
#include "uninstall_program.h"

#include <cstring>
#include <string>

namespace {

constexpr ULONG kQuestionStyle = MB_YESNO | MB_QUERY | MB_SYSTEMMODAL | MB_MOVEABLE;

constexpr const char kUndoQuestion[] =
    "The last installation of {product} was interrupted before it was complete.\n\n"
    "Do you want to remove the files it copied and put back the files it replaced?";
constexpr const char kFinishQuestion[] =
    "The last installation of {product} was interrupted after its files were copied.\n\n"
    "Do you want to finish it now?";
constexpr const char kFinishRemovalQuestion[] =
    "The removal of {product} was interrupted before it was complete.\n\n"
    "Do you want to finish it now?";
constexpr const char kConfigNotice[] =
    "CONFIG.SYS could not be changed.  Please add this line to it yourself:  %s";

// Puts the product name in place of each "{product}" in the question texts.
std::string ProductText(const char* text) {
    return ReplaceAll(text, "{product}", installerHeader.ProductName);
}

// The first record with that tag, or nullptr when the section holds none.
const LogRecord* Find(const LogSection& section, const char* tag) {
    for (const LogRecord& record : section.records)
        if (record.tag == tag) return &record;
    return nullptr;
}

bool Ask(const char* text) {
    return YesNoBox(YesNoQuestion::FinishInterruptedRun, ProductText(text).c_str(), kQuestionStyle);
}

// The finishing steps of the interrupted run, as the installation thread and the wizard would
// have taken them, with the run's own destination and backup folder.
void FinishRun(const LogSection& section, const LogRecord& extracted) {
    // Later steps expand %USERPATH% and read DestinationDir, so both must name the interrupted
    // run's directory, not the default.
    if (const LogRecord* destination = Find(section, logtag::Destination)) {
        Variables().Set("%USERPATH%", destination->text);
        std::strncpy(InstallChoices.DestinationDir, destination->text.c_str(), DestinationDirMax);
    }
    // The finishing steps then save originals into the run's own backup folder.
    if (const LogRecord* backup = Find(section, logtag::BackupDir)) ResumeRunBackup(backup->text);
    // The <Extracted> value tells whether the setup script is to run: "<Extracted>,1" runs it,
    // while any other value skips it.
    FinishExtractedInstallation(extracted.text == "1", &section);
    CreateDesktopObjects();
    CreateUninstallObject();
    const ConfigSysEditResult edit = EditConfigSys();
    // The notice lists the lines the user must add, joined one per line.
    if (!edit.written) NoticeBox(kConfigNotice, JoinLines(edit.linesToAdd).c_str());
}

} // namespace

bool RecoverInterruptedRun() {
    // File order makes the last match the newest run of this product.
    const std::vector<LogSection> sections = ReadLogSections(defaultPaths.InstallLog);
    const LogSection* last = nullptr;
    for (const LogSection& section : sections)
        if (section.product == installerHeader.ProductName) last = &section;
    // No run of this product, or a last run that reached <End>: there is nothing to recover.
    if (last == nullptr || last->ended) return false;

    if (IsRemovalSection(*last)) {
        // A removal is finished by running it again over the same installations.
        const bool finish = Ask(kFinishRemovalQuestion);
        if (!OpenLog()) return true;
        RemovalCallbacks callbacks;
        // Asks before a file that was changed since it was installed is deleted.
        callbacks.deleteChanged = [](const std::string& path) {
            const std::string text = "The file \"" + path + "\" was changed after " +
                                     installerHeader.ProductName +
                                     " installed it.  Delete it anyway?";
            return YesNoBox(YesNoQuestion::DeleteChangedFile, text.c_str(), kQuestionStyle);
        };
        // On No the removal is not run again, but its section is still closed below.
        if (finish)
            RemoveInstallations(InstallationsToRemove(sections, installerHeader.ProductName),
                                callbacks);
        EndSection(false);
        return true;
    }
    // A section already marked removed was being undone, so it is undone again even when it holds
    // <Extracted>.
    const LogRecord* extracted = last->removed ? nullptr : Find(*last, logtag::Extracted);
    const bool yes = Ask(extracted ? kFinishQuestion : kUndoQuestion);
    if (!OpenLog()) return true; // nothing can be recorded: the run stays as it is
    if (yes && extracted) {
        FinishRun(*last, *extracted);
    } else if (yes) {
        // The mark goes in before the undo starts, so a run killed during the undo is undone again
        // at the next start and not finished.
        if (!last->removed) WriteRemovedMark();
        UndoRecords(*last);
    }
    EndSection(false);
    return true;
}
