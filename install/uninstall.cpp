/*
 * Removes whole installations of a product as the install log records them, logging each result
 * and gathering counts and leftovers into a RemovalReport. InstallationsToRemove picks the ended,
 * not yet removed sections after the last finished removal, newest first. RemoveInstallations
 * destroys their desktop objects and reverses their CONFIG.SYS edits in one rewrite. It then runs
 * RemoveFiles on each section, removes the backup root when empty, and reports the folders that
 * stay by their outermost one. RemoveFiles walks a section backwards, asking through a callback
 * before it deletes a file whose size or date differs from its stamp.
 */
#include "uninstall.h"

#include "ascii_case.h"
#include "boot_drive.h"
#include "config_line_table.h"
#include "config_restore.h"
#include "folder_tree.h"
#include "install_log.h"
#include "log_records.h"
#include "os2.h"
#include "saved_originals.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

namespace {

// InstallationsToRemove uses it to skip sections that installed no files.
bool Holds(const LogSection& section, const char* tag) {
    return std::any_of(section.records.begin(), section.records.end(),
                       [&](const LogRecord& r) { return r.tag == tag; });
}

bool IsObjectRecord(const LogRecord& record) {
    return record.tag == logtag::WpsFolderAdd || record.tag == logtag::WpsProgramAdd ||
           record.tag == logtag::WpsShadowAdd || record.tag == logtag::WpsObjectAdd;
}

// The object id of a desktop object's record: the last value in angle brackets (the location,
// when it is an id, comes before it).
std::string ObjectIdOf(const LogRecord& record) {
    // Splits the text on commas and keeps the last field longer than two characters that is
    // wrapped in angle brackets: "<LOC>,Title,<ID>" gives <ID>, and a text with none gives an
    // empty string.
    std::string id;
    std::size_t start = 0;
    while (start <= record.text.size()) {
        std::size_t end = record.text.find(',', start);
        if (end == std::string::npos) end = record.text.size();
        const std::string value = record.text.substr(start, end - start);
        if (value.size() > 2 && value.front() == '<' && value.back() == '>') id = value;
        // After the last field, start passes size(), which ends the loop; a trailing comma adds
        // one empty field.
        start = end + 1;
    }
    return id;
}

bool Query(const std::string& path, FILESTATUS3& status) {
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) == NO_ERROR;
}

bool Exists(const std::string& path) {
    FILESTATUS3 status{};
    return Query(path, status);
}

void DestroyObjects(const std::vector<const LogSection*>& installations, RemovalReport& report) {
    // Sections arrive newest first, so walking them backwards lists the ids in creation order, and
    // a repeated id keeps its first place.
    std::vector<std::string> ids; // in the order they were made
    for (auto it = installations.rbegin(); it != installations.rend(); ++it)
        for (const LogRecord& record : (*it)->records) {
            if (!IsObjectRecord(record)) continue;
            const std::string id = ObjectIdOf(record);
            if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    std::map<std::string, HOBJECT> handles;
    std::set<HOBJECT> ours;
    // All handles are looked up before anything is destroyed, so `ours` can tell the
    // installations' own objects from others while folders are emptied.
    for (const std::string& id : ids)
        if (HOBJECT h = WinQueryObject(id.c_str())) {
            handles[id] = h;
            ours.insert(h);
        }
    const HOBJECT desktop = WinQueryObject("<WP_DESKTOP>");
    // Destroys newest first, so objects made later go before the folders made earlier.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto found = handles.find(*it);
        // Gone with its folder already, or never made.
        if (found == handles.end() || WinQueryObject(it->c_str()) != found->second) continue;
        // What the user put into one of our folders moves to the desktop rather than go with it.
        const ULONG count = WinQueryFolderContents(found->second, nullptr, 0);
        std::vector<HOBJECT> contents(count);
        if (count > 0) WinQueryFolderContents(found->second, contents.data(), count);
        for (HOBJECT inside : contents)
            if (ours.count(inside) == 0 && desktop != 0) WinMoveObject(inside, desktop, 0);
        // Only objects actually destroyed are counted and logged.
        if (WinDestroyObject(found->second)) {
            ++report.objectsDestroyed;
            WriteLogRecord(logtag::ObjectDestroyed, {*it});
        }
    }
}

std::vector<std::string> LinesOf(const std::string& path, bool& read) {
    std::vector<std::string> lines;
    ConfigLineTable table;
    // `read` tells the caller whether the load succeeded; the list stays empty when it did not.
    read = LoadConfigFile(table, path.c_str()) == 0;
    for (std::size_t i = 0; read && i < table.Size(); ++i)
        lines.emplace_back(table.Line(i));
    return lines;
}

void RestoreConfigSys(const std::vector<const LogSection*>& installations, RemovalReport& report) {
    const std::string backupRoot = BackupRoot();
    std::vector<ConfigEdits> edits;
    for (const LogSection* section : installations) {
        ConfigEdits one;
        for (const LogRecord& record : section->records) {
            std::string original, saved;
            if (record.tag == logtag::CfAddLine || record.tag == logtag::CfRemLine)
                one.records.push_back(record);
            else if (record.tag == logtag::ConfigSaved &&
                     SplitSavedRecord(record, backupRoot, original, saved)) {
                bool read = false;
                // The lines a section's saved CONFIG.SYS copy held before its edits; a failed read
                // leaves them empty.
                one.before = LinesOf(saved, read);
            }
        }
        // A section without line records adds nothing, even when it saved CONFIG.SYS.
        if (!one.records.empty()) edits.push_back(std::move(one));
    }
    if (edits.empty()) return;
    const std::string& path = defaultPaths.ConfigSys;
    bool read = false;
    const std::vector<std::string> lines = LinesOf(path, read);
    // An unreadable CONFIG.SYS is reported and left as it is.
    if (!read) {
        report.configFailed = true;
        return;
    }
    const std::vector<std::string> restored = ReverseConfigEdits(lines, edits);
    // When nothing changes, the file is neither rewritten nor copied to the backup.
    if (restored == lines) return;
    // The file as it stands now is kept as CONFIG.ORV, then replaced whole.
    DosCopy(path.c_str(), defaultPaths.ConfigBackup.c_str(), DCPY_EXISTING);
    std::string content;
    for (const std::string& line : restored)
        content += line + "\n";
    ConfigLineTable table;
    table.path = path;
    table.Load(std::move(content));
    if (SaveConfigFile(table, path.c_str()) != 0) {
        report.configFailed = true;
        return;
    }
    report.configChanged = true;
    WriteLogRecord(logtag::ConfigRestored, {path});
}

struct Stamp {
    unsigned long size = 0;
    unsigned long dosDateTime = 0;
};

void RemoveFiles(const LogSection& section, const RemovalCallbacks& callbacks,
                 RemovalReport& report, std::vector<std::string>& folders) {
    const std::string backupRoot = BackupRoot();
    const SavedOriginals originals(section);
    // Keyed by views of the records' own texts: a removal of many thousand files copies none.
    std::unordered_map<std::string_view, Stamp> stamps;
    for (const LogRecord& record : section.records) {
        std::string_view path;
        Stamp stamp;
        // The keys point into the records' texts, which outlive the map inside this call.
        if (record.tag == logtag::FileStamp &&
            SplitFileStamp(record, stamp.size, stamp.dosDateTime, path))
            stamps[path] = stamp;
    }
    for (auto it = section.records.rbegin(); it != section.records.rend(); ++it) {
        const LogRecord& record = *it;
        if (!record.hasValue) continue;
        if (record.tag == logtag::FileInst) {
            const std::string& path = record.text;
            FILESTATUS3 status{};
            // Missing files, originals back in place and directories are passed over without a
            // record, but still advance the progress.
            if (Query(path, status) && !originals.IsBackInPlace(path) &&
                (status.attrFile & FILE_DIRECTORY) == 0) {
                auto stamp = stamps.find(path);
                // A file counts as changed only when it has a stamp and its size or packed date
                // and time differs from it; a file without a stamp is deleted without asking.
                const bool changed = stamp != stamps.end() &&
                                     (status.cbFile != stamp->second.size ||
                                      DosDateTimeOf(status.fdateLastWrite, status.ftimeLastWrite) !=
                                          stamp->second.dosDateTime);
                const bool asked = changed && callbacks.deleteChanged;
                // With no callback set, a changed file is deleted as well.
                if (!asked || callbacks.deleteChanged(path)) {
                    // After the question the file is looked at again: it may have changed while
                    // the box was up.
                    if (asked ? DeleteInstalledFile(path) : DeleteInstalledFile(path, status)) {
                        ++report.filesDeleted;
                        WriteLogRecord(logtag::FileDeleted, {path});
                    } else {
                        // undeletedFiles holds files that could not be deleted, keptFiles those
                        // the user chose to keep; both get a FileKept record.
                        report.undeletedFiles.push_back(path);
                        WriteLogRecord(logtag::FileKept, {path});
                    }
                } else {
                    report.keptFiles.push_back(path);
                    WriteLogRecord(logtag::FileKept, {path});
                }
            }
            if (callbacks.progress) callbacks.progress();
        } else if (record.tag == logtag::FileTemp) {
            DeleteInstalledFile(record.text);
        } else if (record.tag == logtag::FileSaved) {
            std::string original, saved;
            // Only a saved copy still present counts as a restore, so a repeated removal does not
            // count it twice.
            if (SplitSavedRecord(record, backupRoot, original, saved) && Exists(saved) &&
                RestoreOriginal(original, saved)) {
                ++report.originalsRestored;
                WriteLogRecord(logtag::FileRestored, {original});
            }
        } else if (record.tag == logtag::ConfigSaved) {
            std::string original, saved;
            // The saved CONFIG.SYS copy is deleted rather than put back, since RestoreConfigSys
            // already reversed the edits line by line.
            if (SplitSavedRecord(record, backupRoot, original, saved)) DeleteInstalledFile(saved);
        } else if (record.tag == logtag::NewDir) {
            // A directory that could not be removed but still exists is collected; one already
            // gone is dropped silently.
            if (DosDeleteDir(record.text.c_str()) == NO_ERROR)
                WriteLogRecord(logtag::DirRemoved, {record.text});
            else if (Exists(record.text))
                folders.push_back(record.text);
        }
    }
    // The backup folders are cleaned after the backward walk, once the section's saved copies have
    // been restored.
    for (const LogRecord& record : section.records)
        if (record.tag == logtag::BackupDir) RemoveEmptyFolders(record.text);
}

// True for a path strictly inside the folder, with the prefix compared without case: C:\A\B is
// below c:\a, but C:\AB is not.
bool Below(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() + 1 && path[folder.size()] == '\\' &&
           cp::EqualsIgnoringCase(std::string_view(path).substr(0, folder.size()), folder);
}

} // namespace

bool IsRemovalSection(const LogSection& section) {
    // A removal section starts with an Uninstall record.
    return !section.records.empty() && section.records.front().tag == logtag::Uninstall;
}

std::vector<const LogSection*> InstallationsToRemove(const std::vector<LogSection>& sections,
                                                     const std::string& productName) {
    std::vector<const LogSection*> found;
    for (const LogSection& section : sections) {
        if (section.product != productName) continue;
        if (IsRemovalSection(section)) {
            // A finished removal discards everything found before it, so only the installations
            // after it remain; an interrupted removal discards nothing.
            if (section.ended) found.clear();
            continue;
        }
        if (section.ended && !section.removed && Holds(section, logtag::FileInst))
            found.push_back(&section);
    }
    // Newest first, which DestroyObjects walks backwards to recover creation order.
    std::reverse(found.begin(), found.end());
    return found;
}

std::string InstalledDirectory(const LogSection& section) {
    for (const LogRecord& record : section.records)
        if (record.tag == logtag::Destination) return record.text;
    // Without a Destination record, the folder of the first installed file is used:
    // C:\ORV\BIN\A.EXE gives C:\ORV\BIN.
    for (const LogRecord& record : section.records)
        if (record.tag == logtag::FileInst) return record.text.substr(0, record.text.rfind('\\'));
    return {};
}

int InstalledFileCount(const std::vector<const LogSection*>& installations) {
    int count = 0;
    for (const LogSection* section : installations)
        for (const LogRecord& record : section->records)
            if (record.tag == logtag::FileInst && record.hasValue) ++count;
    return count;
}

RemovalReport RemoveInstallations(const std::vector<const LogSection*>& installations,
                                  const RemovalCallbacks& callbacks) {
    RemovalReport report;
    // Desktop objects and CONFIG.SYS are handled across all installations before any file is
    // removed.
    DestroyObjects(installations, report);
    RestoreConfigSys(installations, report);
    std::vector<std::string> folders;
    for (const LogSection* section : installations)
        RemoveFiles(*section, callbacks, report, folders);
    std::string root = BackupRoot();
    // Drops the trailing backslash; the root goes only when no run folder remains in it.
    root.pop_back();
    DosDeleteDir(root.c_str());
    // A folder that stays is named once, by its outermost kept folder.
    for (const std::string& folder : folders) {
        // A folder is skipped when it is gone or lies below another collected folder that still
        // exists: with C:\A and C:\A\B both kept, only C:\A is reported, and only once.
        if (!Exists(folder)) continue;
        const bool inner = std::any_of(folders.begin(), folders.end(), [&](const std::string& f) {
            return Below(folder, f) && Exists(f);
        });
        if (!inner && std::find(report.keptFolders.begin(), report.keptFolders.end(), folder) ==
                          report.keptFolders.end()) {
            report.keptFolders.push_back(folder);
            WriteLogRecord(logtag::DirKept, {folder});
        }
    }
    return report;
}
