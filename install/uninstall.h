// Removing the product from the install log: for every installation the log still holds, newest
// first, its desktop objects destroyed, its CONFIG.SYS edits taken back, its files deleted and the
// files it replaced put back, its directories and backup folders removed when empty. The removal
// is a section of the log of its own ("<Uninstall>" first), so a second removal finds nothing,
// and one that was interrupted is finished by running it again.
#pragma once

#include "log_reader.h"

#include <functional>
#include <string>
#include <vector>

// The installations of productName that the log still holds, newest first: sections that ended,
// installed files, and were neither undone nor followed by a finished removal.
std::vector<const LogSection*> InstallationsToRemove(const std::vector<LogSection>& sections,
                                                     const std::string& productName);

// Whether a section records a removal rather than an installation.
bool IsRemovalSection(const LogSection& section);

// The destination directory an installation's section names (its "<Destination>"), else the
// directory of its first installed file.
std::string InstalledDirectory(const LogSection& section);

struct RemovalReport {
    int filesDeleted = 0;
    int originalsRestored = 0;
    int objectsDestroyed = 0;
    std::vector<std::string> keptFiles; // changed since they were installed; the user kept them
    std::vector<std::string> undeletedFiles; // they could not be deleted (in use, for one)
    std::vector<std::string> keptFolders;    // they hold files that are not the product's
    bool configChanged = false;              // CONFIG.SYS got its old lines back: restart
    bool configFailed = false;               // CONFIG.SYS could not be rewritten; it is unchanged
};

struct RemovalCallbacks {
    // After each installed file was dealt with.
    std::function<void()> progress;
    // A file changed since it was installed: true to delete it anyway.
    std::function<bool(const std::string& path)> deleteChanged;
};

// The number of installed files the removal goes through (for a progress bar).
int InstalledFileCount(const std::vector<const LogSection*>& installations);

// Removes the installations (newest first). The log must be open on the removal's section.
RemovalReport RemoveInstallations(const std::vector<const LogSection*>& installations,
                                  const RemovalCallbacks& callbacks);
