// Files an installation replaces are not deleted but moved into a folder of the run below the
// install log's directory (OS2\INSTALL\KVBACKUP\<run>\, the original's path mirrored below it),
// so that an undo, a recovery or an uninstall can put them back.
#pragma once

#include "log_reader.h"
#include "os2.h"

#include <map>
#include <string>

// The folder holding every run's saved originals, with its trailing backslash.
std::string BackupRoot();

// Names this run's backup folder (once, when the installation starts) and logs it.
void BeginRunBackup();
// Takes up the backup folder of an interrupted run that is being finished.
void ResumeRunBackup(const std::string& dir);
// This run's backup folder; empty before BeginRunBackup.
const std::string& RunBackupDir();

// Where the original at path is kept in this run's backup folder.
std::string SavedCopyPath(const std::string& original);

// Logs the move (on the disk first), then moves the file at path into the backup folder; a copy
// and a delete when the backup folder is on another drive. False when it could not be moved:
// the original is then where it was.
bool SaveOriginal(const std::string& path);

// Copies the file at path into the backup folder under saved, whole or not at all (through a
// temporary name); the original stays. False when the copy could not be made.
bool CopyIntoBackup(const std::string& path, const std::string& saved);

// Puts a saved original back over whatever is at its place now. Nothing happens when no saved
// copy exists (the run ended before it moved the original). False when it could not be put back.
bool RestoreOriginal(const std::string& original, const std::string& saved);

// Creates a directory that is not there yet, its "<NewDir>" record written first; false when it
// was there already or could not be made.
bool CreateDirectoryLogged(const std::string& path);

// Creates every missing directory on the way to path's parent; nothing is logged.
void CreateParentsQuietly(const std::string& path);

// Deletes a file a run installed, a read-only one too; a directory or a missing name is left.
// False when the file is there and could not be deleted (in use, for one).
bool DeleteInstalledFile(const std::string& path);
// The same for a file whose status (`DosQueryPathInfo`) was asked just now.
bool DeleteInstalledFile(const std::string& path, const FILESTATUS3& status);

// The originals a run's section saved, each with its saved copy.
class SavedOriginals {
public:
    explicit SavedOriginals(const LogSection& section);
    // Whether the file at an original's place is the original again: its saved copy is gone (an
    // earlier, interrupted undo or removal put it back, or it was never moved away). Such a file
    // is never deleted as the run's own.
    bool IsBackInPlace(const std::string& path) const;

private:
    std::map<std::string, std::string> copies_;
};
