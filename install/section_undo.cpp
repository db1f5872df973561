#include "section_undo.h"

#include "boot_drive.h"
#include "folder_tree.h"
#include "install_log.h"
#include "log_records.h"
#include "os2.h"
#include "saved_originals.h"
#include "startup_state.h"
#include "wizard_notices.h"

#include <map>

namespace {

void DeleteFile(const std::string& path) {
    FILESTATUS3 status{};
    if (DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) != NO_ERROR) return;
    if (status.attrFile & FILE_DIRECTORY) return; // only files are ever recorded as installed
    if (status.attrFile != FILE_NORMAL) {
        status.attrFile = FILE_NORMAL;
        DosSetPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status, 0);
    }
    DosDelete(path.c_str());
}

} // namespace

void UndoRecords(const LogSection& section, const UndoProgress& progress) {
    const std::string backupRoot = BackupRoot();
    // Files the run replaced, with their saved copies. Where that copy is gone, the file at the
    // original's place is the original again (put back by an earlier, interrupted undo, or never
    // moved away): it stays.
    std::map<std::string, std::string> savedCopies;
    for (const LogRecord& record : section.records) {
        std::string original, saved;
        if (record.tag == logtag::FileSaved &&
            SplitSavedRecord(record, backupRoot, original, saved))
            savedCopies[original] = saved;
    }
    auto isOriginal = [&](const std::string& path) {
        auto it = savedCopies.find(path);
        FILESTATUS3 status{};
        return it != savedCopies.end() && DosQueryPathInfo(it->second.c_str(), FIL_STANDARD,
                                                           &status, sizeof status) != NO_ERROR;
    };
    // Last change first: a file replaced twice gets its first original back, a directory is
    // emptied before it is removed.
    for (auto it = section.records.rbegin(); it != section.records.rend(); ++it) {
        const LogRecord& record = *it;
        if (!record.hasValue) continue;
        if (record.tag == logtag::FileInst) {
            if (!isOriginal(record.text)) DeleteFile(record.text);
            if (progress) progress();
        } else if (record.tag == logtag::FileTemp) {
            DeleteFile(record.text);
        } else if (record.tag == logtag::FileSaved) {
            std::string original, saved;
            if (SplitSavedRecord(record, backupRoot, original, saved))
                RestoreOriginal(original, saved);
        } else if (record.tag == logtag::NewDir) {
            DosDeleteDir(record.text.c_str());
        } else if (record.tag == logtag::BackupDir) {
            RemoveEmptyFolders(record.text);
            std::string root = backupRoot;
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
    UndoRecords(*section, [] {
        selectedPackage.MembersDone.fetch_sub(1);
        NotifyProgress();
    });
}
