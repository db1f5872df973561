#include "installation_finish.h"

#include "boot_drive.h"
#include "current_directory.h"
#include "folder_tree.h"
#include "folder_write_steps.h"
#include "install_log.h"
#include "installer_variables.h"
#include "log_records.h"
#include "os2.h"
#include "saved_originals.h"
#include "setup_script.h"
#include "uninstall_program.h"

#include <set>
#include <string>
#include <vector>

namespace {

// The script path stands in quotes: the destination directory is the user's text and must
// reach the command processor as one word, whatever blanks or command characters it holds.
constexpr const char kSetupScriptArguments[] = "/c \"%USERPATH%\\disk\\setup.cmd\" orv ";

bool Holds(const LogSection* section, const char* tag) {
    if (section == nullptr) return false;
    for (const LogRecord& record : section->records)
        if (record.tag == tag) return true;
    return false;
}

// A configuration directory of the product's driver, with its parents: no package carries the
// CONFIG folder. Those created are logged, so that an uninstall can take them away again.
void CreateConfigDirectory(const std::string& path) {
    for (std::size_t i = 3; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '\\') continue;
        CreateDirectoryLogged(path.substr(0, i));
    }
}

// The pre-installation CONFIG.SYS: a copy in the run's backup folder (logged on the disk before
// anything edits the file) and the product's own backup, CONFIG.ORV. A run that is being
// finished may have edited CONFIG.SYS already: its CONFIG.ORV comes from the saved copy.
void SaveConfigSys(const LogSection* resumed) {
    const std::string& config = defaultPaths.ConfigSys;
    if (resumed != nullptr)
        for (const LogRecord& record : resumed->records) {
            std::string original, saved;
            if (record.tag == logtag::ConfigSaved &&
                SplitSavedRecord(record, BackupRoot(), original, saved)) {
                DosCopy(saved.c_str(), defaultPaths.ConfigBackup.c_str(), DCPY_EXISTING);
                return;
            }
        }
    const std::string saved = SavedCopyPath(config);
    if (CopyIntoBackup(config, saved)) WriteLogRecord(logtag::ConfigSaved, {config, saved}, true);
    DosCopy(config.c_str(), defaultPaths.ConfigBackup.c_str(), DCPY_EXISTING);
}

void LogMade(const TreeEntry& entry) {
    if (entry.folder) {
        WriteLogRecord(logtag::NewDir, {entry.path});
    } else {
        WriteLogRecord(logtag::FileInst, {entry.path});
        WriteFileStamp(entry.path, entry.size, entry.dosDateTime);
    }
}

// The script copies the driver into place; what it made in the product's directory belongs to
// the installation like the unpacked files, so that a removal takes it away too. `listed` is
// what was there when the script started.
void LogWhatTheScriptMade(const std::string& destination, const std::set<std::string>& listed) {
    for (const TreeEntry& entry : ListTree(destination))
        if (listed.count(entry.path) == 0) LogMade(entry);
}

// The same below a destination this run made, which held only what the run logged when the
// script started (at `scriptStart`, in the file system's two-second steps): a folder of the run
// can hold something new only when it was written to since, and a new folder holds only new
// things. A folder that cannot be asked is looked into.
void LogWhatTheScriptMadeIn(const std::vector<std::string>& runFolders, unsigned long scriptStart) {
    for (const std::string& folder : runFolders) {
        const unsigned long written = LastWrite(folder);
        if (written != 0 && written < scriptStart) continue;
        for (const TreeEntry& entry : FolderEntries(folder)) {
            if (LoggedThisRun(entry.path)) continue;
            LogMade(entry);
            if (entry.folder)
                for (const TreeEntry& inner : ListTree(entry.path))
                    LogMade(inner);
        }
    }
}

} // namespace

void FinishExtractedInstallation(bool activateDriver, const LogSection* resumed) {
    for (const char* dir : {"%BOOTDRIVE%:\\OS2\\DRIVERS\\TESSARN\\CONFIG\\MODES",
                            "%BOOTDRIVE%:\\OS2\\DRIVERS\\TESSARN\\CONFIG\\OPTIONS"})
        CreateConfigDirectory(ExpandVariables(dir));
    ChangeDriveAndDir(ExpandVariables("%USERPATH%\\disk").c_str());
    SaveConfigSys(resumed);
    InstallUninstallProgram(resumed);
    if (activateDriver && !Holds(resumed, logtag::ScriptDone)) {
        const std::string destination = ExpandVariables("%USERPATH%");
        // A destination this run made holds nothing but what the run logged: its tree need not
        // be listed before the script (a package may put many thousand files there), nor after
        // it where it was not written to.
        const bool madeByThisRun = resumed == nullptr && LoggedThisRun(destination);
        std::vector<std::string> runFolders;
        std::set<std::string> listed;
        if (madeByThisRun) {
            runFolders = FoldersMadeThisRun(destination);
        } else {
            for (const TreeEntry& entry : ListTree(destination))
                listed.insert(entry.path);
        }
        WriteLogRecord(logtag::ScriptRun);
        // The log was written just now: its time is the script's start, on the file system's
        // own clock and in its own steps.
        const unsigned long scriptStart = LastWrite(defaultPaths.InstallLog);
        // A run folder written in that same step would have to be listed after the script,
        // however many files the run put there: its time stands one step back meanwhile.
        const std::vector<SteppedBackFolder> steppedBack =
            StepBackFoldersWrittenAt(runFolders, scriptStart);
        RunSetupScript(ExpandVariables(kSetupScriptArguments).c_str());
        if (madeByThisRun)
            LogWhatTheScriptMadeIn(runFolders, scriptStart);
        else
            LogWhatTheScriptMade(destination, listed);
        PutBackUntouchedFolders(steppedBack);
        WriteLogRecord(logtag::ScriptDone);
    }
}
