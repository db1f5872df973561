/*
 * Lists folder contents through the OS/2 find calls and turns each entry into a TreeEntry carrying
 * its full path, a folder flag, its size and a DOS date-time word. FolderEntries reads one folder
 * and returns its entries sorted by upper-cased path. ListTree and RemoveEmptyFolders recurse
 * through FolderEntries: the first gathers a whole tree with each folder before its contents, the
 * second deletes folders from the bottom up.
 */
#include "folder_tree.h"

#include "ascii_case.h"
#include "os2.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace {

// Attribute mask for the find calls; without these bits, folders and hidden, system and read-only
// entries would be left out of the listing.
constexpr ULONG kAnyEntry =
    FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY | FILE_ARCHIVED;

} // namespace

unsigned long DosDateTimeOf(const FDATE& date, const FTIME& time) {
    std::uint16_t d = 0, t = 0;
    std::memcpy(&d, &date, sizeof d);
    std::memcpy(&t, &time, sizeof t);
    // The date word goes on top, so the words compare in time order. For example, date word 0x5A21
    // and time word 0x6000 give 0x5A216000.
    return (static_cast<unsigned long>(d) << 16) | t;
}

unsigned long LastWrite(const std::string& path) {
    FILESTATUS3 status{};
    if (DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) != NO_ERROR) return 0;
    return DosDateTimeOf(status.fdateLastWrite, status.ftimeLastWrite);
}

std::vector<TreeEntry> FolderEntries(const std::string& dir) {
    std::vector<TreeEntry> entries;
    HDIR handle = HDIR_CREATE;
    // Many entries a call: a folder may hold tens of thousands.
    constexpr ULONG kEntriesPerCall = 256;
    std::vector<unsigned char> buffer(kEntriesPerCall * sizeof(FILEFINDBUF3));
    ULONG count = kEntriesPerCall;
    const std::string pattern = dir + "\\*";
    if (DosFindFirst(pattern.c_str(), &handle, kAnyEntry, buffer.data(),
                     static_cast<ULONG>(buffer.size()), &count, FIL_STANDARD) != NO_ERROR)
        return entries;
    do {
        const unsigned char* at = buffer.data();
        for (ULONG i = 0; i < count; ++i) {
            FILEFINDBUF3 found;
            // Entries are packed at their name's length, so only the fixed part before the name is
            // copied out. The name is read in place, and oNextEntryOffset leads to the next entry.
            std::memcpy(&found, at, offsetof(FILEFINDBUF3, achName));
            const char* name = reinterpret_cast<const char*>(at + offsetof(FILEFINDBUF3, achName));
            const std::string_view given(name, found.cchName);
            if (given != "." && given != "..") {
                std::string path;
                path.reserve(dir.size() + 1 + given.size());
                path.append(dir).append(1, '\\').append(given);
                entries.push_back({std::move(path), (found.attrFile & FILE_DIRECTORY) != 0,
                                   found.cbFile,
                                   DosDateTimeOf(found.fdateLastWrite, found.ftimeLastWrite)});
            }
            at += found.oNextEntryOffset;
        }
        // count is both in and out, so it must be reset to the buffer's room before each next
        // call.
        count = kEntriesPerCall;
    } while (DosFindNext(handle, buffer.data(), static_cast<ULONG>(buffer.size()), &count) ==
             NO_ERROR);
    DosFindClose(handle);
    // In name order, whatever order the file system keeps: logs written from a walk read the
    // same on every machine. Each name is put in upper case once, not at every comparison. The
    // file calls usually list in that order already; then nothing moves.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        keys.emplace_back(cp::AsciiUpper(entries[i].path), i);
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (std::is_sorted(keys.begin(), keys.end(), byKey)) return entries;
    // The sort is stable, so entries whose paths differ only in case keep the order the file
    // system gave them. The index in each key moves its entry into place.
    std::stable_sort(keys.begin(), keys.end(), byKey);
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
        // The flag and the path are copied before the entry is moved into the list.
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
    // Children are handled first. The delete call refuses a folder that still holds anything, so
    // such folders stay.
    DosDeleteDir(dir.c_str());
}
