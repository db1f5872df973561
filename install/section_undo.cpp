/*
 * Gives a run's changes back by walking one install-log section from its last record to its first
 * and applying the inverse of each record. Installed and temporary files are deleted, saved
 * originals moved back, and created directories and the backup folders removed once empty.
 * UndoSection reads the log, picks the newest section for the product and version, and hands
 * UndoRecords a callback that counts MembersDone down. The callback notifies the wizard only when
 * ProgressSteps finds a new bar step.
 */
#include "section_undo.h"

#include "boot_drive.h"
#include "folder_tree.h"
#include "install_log.h"
#include "log_records.h"
#include "os2.h"
#include "progress_steps.h"
#include "saved_originals.h"
#include "startup_state.h"
#include "wizard_notices.h"
#include "wizard_state.h"

void UndoRecords(const LogSection& section, const UndoProgress& progress) {
    const std::string backupRoot = BackupRoot();
    const SavedOriginals originals(section);
    // Last change first: a file replaced twice gets its first original back, a directory is
    // emptied before it is removed.
    for (auto it = section.records.rbegin(); it != section.records.rend(); ++it) {
        const LogRecord& record = *it;
        // Records without a value carry no path and are passed over.
        if (!record.hasValue) continue;
        if (record.tag == logtag::FileInst) {
            if (!originals.IsBackInPlace(record.text)) DeleteInstalledFile(record.text);
            if (progress) progress();
        } else if (record.tag == logtag::FileTemp) {
            DeleteInstalledFile(record.text);
        } else if (record.tag == logtag::FileSaved) {
            std::string original, saved;
            if (SplitSavedRecord(record, backupRoot, original, saved))
                RestoreOriginal(original, saved);
        } else if (record.tag == logtag::NewDir) {
            // Fails while the directory still has entries, which leaves a directory that is not
            // empty in place.
            DosDeleteDir(record.text.c_str());
        } else if (record.tag == logtag::BackupDir) {
            RemoveEmptyFolders(record.text);
            std::string root = backupRoot;
            // Drops the trailing backslash BackupRoot carries; the root goes only once it is
            // empty.
            root.pop_back();
            DosDeleteDir(root.c_str());
        }
    }
}

void UndoSection(const char* productName, const char* version) {
    SectionEnded = true;
    const std::vector<LogSection> sections = ReadLogSections(defaultPaths.InstallLog);
    const LogSection* section = NewestSection(sections, productName, version);
    if (section == nullptr) return;
    ProgressSteps steps;
    UndoRecords(*section, [&steps] {
        // fetch_sub returns the value before the subtraction, so minus one gives the count after
        // this file: 10 becomes 9.
        const std::int32_t done = selectedPackage.MembersDone.fetch_sub(1) - 1;
        if (steps.Due(done, selectedPackage.MembersTotal.load(), ProgressBarLength.load()))
            NotifyProgress();
    });
}
