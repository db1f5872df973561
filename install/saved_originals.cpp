/*
 * Moves files an installation replaces into a backup folder for the run, and puts them back later.
 * One file-scope folder name is shared by all the calls here, and BeginRunBackup or
 * ResumeRunBackup sets it before SavedCopyPath or SaveOriginal build on it. SaveOriginal writes
 * its FileSaved record before MoveFile runs. MoveFile tries a plain rename first. On the same
 * drive it then releases the module and retries; otherwise it makes a staged copy into the backup
 * and deletes the source. SavedOriginals reads a section's FileSaved records into a map, so undo
 * and removal can tell when an original stands at its place again.
 */
#include "saved_originals.h"

#include "boot_drive.h"
#include "install_log.h"
#include "log_records.h"
#include "os2.h"

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

std::string runBackupDir;

// Any result other than NO_ERROR counts as absent. The status goes into the caller's struct when
// one is given, else into a local one.
bool Exists(const std::string& path, FILESTATUS3* status = nullptr) {
    FILESTATUS3 local{};
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, status ? status : &local, sizeof local) ==
           NO_ERROR;
}

// A read-only file can be moved but not deleted or replaced: its attributes are cleared first.
// `status` is the file's, asked just now.
void ClearAttributes(const std::string& path, FILESTATUS3 status) {
    // A file that is already plain costs no system call.
    if (status.attrFile == FILE_NORMAL) return;
    status.attrFile = FILE_NORMAL;
    // The result is not checked; the delete or move that follows shows whether the file could be
    // touched.
    DosSetPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status, 0);
}

void ClearAttributes(const std::string& path) {
    FILESTATUS3 status{};
    if (Exists(path, &status)) ClearAttributes(path, status);
}

// Drive letters are compared without case by clearing the 0x20 bit, so 'c' (0x63) and 'C' (0x43)
// match. A path without a colon at index 1 never matches.
bool SameDrive(const std::string& a, const std::string& b) {
    return a.size() > 1 && b.size() > 1 && a[1] == ':' && b[1] == ':' &&
           (a[0] & ~0x20) == (b[0] & ~0x20);
}

// Moves a file; between drives a whole copy under a temporary name, its rename, then the delete.
bool MoveFile(const std::string& from, const std::string& to) {
    APIRET rc = DosMove(from.c_str(), to.c_str());
    if (rc == NO_ERROR) return true;
    // On the same drive, any error other than ERROR_NOT_SAME_DEVICE is taken for a held module,
    // and the rename is retried once with no copy fallback.
    if (SameDrive(from, to) && rc != ERROR_NOT_SAME_DEVICE) {
        // A module the system holds cannot move until it lets go of it.
        DosReplaceModule(from.c_str(), nullptr, nullptr);
        return DosMove(from.c_str(), to.c_str()) == NO_ERROR;
    }
    // Between drives, the copy is whole under `to` before the source is touched.
    if (!CopyIntoBackup(from, to)) return false;
    ClearAttributes(from);
    // When the source cannot be deleted, the copy is removed again, so false leaves the file only
    // at `from`.
    if (DosDelete(from.c_str()) != NO_ERROR) {
        DosDelete(to.c_str());
        return false;
    }
    return true;
}

// Local time as year, month and day, a dot, then hour, minute and second, each zero-padded.
std::string RunName() {
    const std::time_t now = std::time(nullptr);
    char name[32];
    std::strftime(name, sizeof name, "%Y%m%d.%H%M%S", std::localtime(&now));
    return name;
}

} // namespace

std::string BackupRoot() {
    const std::string& log = defaultPaths.InstallLog;
    // When the log path holds no backslash, rfind gives npos and npos + 1 wraps to 0, so the root
    // is just KVBACKUP\.
    return log.substr(0, log.rfind('\\') + 1) + "KVBACKUP\\";
}

void BeginRunBackup() {
    // A second run within the same second gets a suffix: each run has a folder of its own.
    const std::string base = BackupRoot() + RunName();
    runBackupDir = base;
    // Tries base, then base.2, base.3 and so on, until a name is not on disk.
    for (int n = 2; Exists(runBackupDir); ++n)
        runBackupDir = base + "." + std::to_string(n);
    WriteLogRecord(logtag::BackupDir, {runBackupDir});
}

void ResumeRunBackup(const std::string& dir) {
    runBackupDir = dir;
}

const std::string& RunBackupDir() {
    return runBackupDir;
}

std::string SavedCopyPath(const std::string& original) {
    std::string mirrored = original;
    if (mirrored.size() > 1 && mirrored[1] == ':') mirrored.erase(1, 1); // C:\ORV\A -> C\ORV\A
    // Leading backslashes go as well: \ORV\A becomes <run>\ORV\A, and C:\ORV\A becomes
    // <run>\C\ORV\A.
    while (!mirrored.empty() && mirrored.front() == '\\')
        mirrored.erase(0, 1);
    return runBackupDir + "\\" + mirrored;
}

bool CreateDirectoryLogged(const std::string& path) {
    // An existing directory gets no NewDir record. The record is written before the creation, so
    // an interruption between the two still leaves it listed.
    if (Exists(path)) return false;
    WriteLogRecord(logtag::NewDir, {path});
    return DosCreateDir(path.c_str(), nullptr) == NO_ERROR;
}

void CreateParentsQuietly(const std::string& path) {
    // Starting at 3 skips the drive root. For C:\A\B\F it makes C:\A and then C:\A\B, ignores
    // errors for folders already there, and never makes the last component.
    for (std::size_t i = 3; i < path.size(); ++i)
        if (path[i] == '\\') DosCreateDir(path.substr(0, i).c_str(), nullptr);
}

bool CopyIntoBackup(const std::string& path, const std::string& saved) {
    CreateParentsQuietly(saved);
    const std::string partial = saved + ".kv$";
    // Removes a partial file left by an earlier interrupted attempt.
    DosDelete(partial.c_str());
    if (DosCopy(path.c_str(), partial.c_str(), DCPY_EXISTING) != NO_ERROR) {
        DosDelete(partial.c_str());
        return false;
    }
    // The previous saved copy goes only once a full copy exists. If the rename then fails, `saved`
    // is absent rather than half-written.
    DosDelete(saved.c_str());
    if (DosMove(partial.c_str(), saved.c_str()) != NO_ERROR) {
        DosDelete(partial.c_str());
        return false;
    }
    return true;
}

bool SaveOriginal(const std::string& path) {
    const std::string saved = SavedCopyPath(path);
    CreateParentsQuietly(saved);
    WriteLogRecord(logtag::FileSaved, {path, saved}, true);
    return MoveFile(path, saved);
}

bool RestoreOriginal(const std::string& original, const std::string& saved) {
    // No saved copy means there is nothing to put back, so the call succeeds and a repeat of it is
    // harmless.
    if (!Exists(saved)) return true;
    if (Exists(original)) {
        ClearAttributes(original);
        // A file at the place that cannot be deleted stops the restore, and the saved copy is left
        // untouched.
        if (DosDelete(original.c_str()) != NO_ERROR) return false;
    }
    CreateParentsQuietly(original);
    return MoveFile(saved, original);
}

bool DeleteInstalledFile(const std::string& path) {
    FILESTATUS3 status{};
    return !Exists(path, &status) || DeleteInstalledFile(path, status);
}

bool DeleteInstalledFile(const std::string& path, const FILESTATUS3& status) {
    // A directory is reported as done without being touched.
    if ((status.attrFile & FILE_DIRECTORY) != 0) return true;
    ClearAttributes(path, status);
    // Gone by itself in the meantime is as good as deleted.
    const APIRET rc = DosDelete(path.c_str());
    return rc == NO_ERROR || rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND;
}

SavedOriginals::SavedOriginals(const LogSection& section) {
    const std::string backupRoot = BackupRoot();
    // Records whose split fails are skipped. A later FileSaved for the same original replaces the
    // earlier saved path.
    for (const LogRecord& record : section.records) {
        std::string original, saved;
        if (record.tag == logtag::FileSaved &&
            SplitSavedRecord(record, backupRoot, original, saved))
            copies_[original] = saved;
    }
}

bool SavedOriginals::IsBackInPlace(const std::string& path) const {
    auto it = copies_.find(path);
    // A path the section never saved is never back in place, so a file that replaced nothing stays
    // deletable.
    return it != copies_.end() && !Exists(it->second);
}
