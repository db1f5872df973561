#include "folder_tree.h"

#include "os2.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr ULONG kAnyEntry =
    FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY | FILE_ARCHIVED;

} // namespace

unsigned long DosDateTimeOf(const FDATE& date, const FTIME& time) {
    std::uint16_t d = 0, t = 0;
    std::memcpy(&d, &date, sizeof d);
    std::memcpy(&t, &time, sizeof t);
    return (static_cast<unsigned long>(d) << 16) | t;
}

std::vector<TreeEntry> FolderEntries(const std::string& dir) {
    std::vector<TreeEntry> entries;
    HDIR handle = HDIR_CREATE;
    FILEFINDBUF3 found{};
    ULONG count = 1;
    const std::string pattern = dir + "\\*";
    if (DosFindFirst(pattern.c_str(), &handle, kAnyEntry, &found, sizeof found, &count,
                     FIL_STANDARD) != NO_ERROR)
        return entries;
    do {
        const std::string name(found.achName, found.cchName);
        if (name != "." && name != "..")
            entries.push_back({dir + "\\" + name, (found.attrFile & FILE_DIRECTORY) != 0,
                               found.cbFile,
                               DosDateTimeOf(found.fdateLastWrite, found.ftimeLastWrite)});
        count = 1;
    } while (DosFindNext(handle, &found, sizeof found, &count) == NO_ERROR);
    DosFindClose(handle);
    // In name order, whatever order the file system keeps: logs written from a walk read the
    // same on every machine. Each name is put in upper case once, not at every comparison.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string key = entries[i].path;
        for (char& c : key)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        keys.emplace_back(std::move(key), i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TreeEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto& key : keys)
        sorted.push_back(std::move(entries[key.second]));
    return sorted;
}

std::vector<TreeEntry> ListTree(const std::string& dir) {
    std::vector<TreeEntry> all;
    for (TreeEntry& entry : FolderEntries(dir)) {
        const bool folder = entry.folder;
        const std::string path = entry.path;
        all.push_back(std::move(entry));
        if (folder)
            for (TreeEntry& inner : ListTree(path))
                all.push_back(std::move(inner));
    }
    return all;
}

void RemoveEmptyFolders(const std::string& dir) {
    for (const TreeEntry& entry : FolderEntries(dir))
        if (entry.folder) RemoveEmptyFolders(entry.path);
    DosDeleteDir(dir.c_str());
}
