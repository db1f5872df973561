// Case-insensitive lookup of names in a host folder without scanning it each time: an index of
// the folder's names by their upper-case form, kept current by our own creates, renames and
// deletes, and thrown away when the folder's change time shows a change made by someone else.
// Safe from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace cp {

// The entry of `folder` whose name equals `wanted` ignoring ASCII case; of several such
// entries, the first in byte order (stable answers). The caller tries the exact spelling first.
std::optional<std::string> FindNameIgnoringCase(const std::string& folder,
                                                const std::string& wanted);
// The same for a caller that has just taken the folder's status itself (one stat fewer).
std::optional<std::string> FindNameIgnoringCase(const std::string& folder,
                                                const std::string& wanted,
                                                const struct stat& folderStatus);

// False only when the folder's index is at hand and current for `folderStatus` (the folder's
// status, taken just now) and holds no name equal to `wanted` ignoring case: the name is then
// known to be missing without asking the host. Never reads the folder.
bool NameMayExist(const std::string& folder, const std::string& wanted,
                  const struct stat& folderStatus);
// What one look at a current index told besides: what NewFileMode gives for that look, and,
// when the name was missing, the index's version then (see NameMayExistSinceLook).
struct IndexLook {
    bool answered = false;
    std::optional<mode_t> newFileMode;
    std::uint64_t missingAt = 0; // 0: the name was not found missing
};
// NameMayExist, telling `look` what the index said when it answered.
bool NameMayExist(const std::string& folder, const std::string& wanted,
                  const struct stat& folderStatus, IndexLook& look);

// The same without a new look at the folder, for a caller that took `folderSeen` (the folder's
// status) itself when it began the work that now ends in creating the name. False only when the
// index found the folder current at that very look and holds no name equal to `wanted` ignoring
// case, counting our own changes since: an outside change after that look goes unseen here, as
// one between any look and the change that follows it.
bool NameMayExistSinceLook(const std::string& folder, const std::string& wanted,
                           const struct stat& folderSeen);
// The same for the name a look (`look`, with the same `folderSeen`) found missing: when the
// index has not changed since, the answer is that look's, without asking it again.
bool NameMayExistSinceLook(const std::string& folder, const std::string& wanted,
                           const struct stat& folderSeen, const IndexLook& look);

// The permission bits the host gives a file made in the folder. They follow from the process's
// umask, which this program never changes, and the folder's default ACL, whose change would
// change the folder's change time: so what one file made there showed holds for the next while
// the folder has seen no change but our own since the look that took `folderSeen` (as for
// NameMayExistSinceLook). Nothing when no file made there told it since.
std::optional<mode_t> NewFileMode(const std::string& folder, const struct stat& folderSeen);
void NoteNewFileMode(const std::string& folder, const struct stat& folderSeen, mode_t mode);

// Our own changes, told right after they happened on the host (the full host path of the
// entry). Keeps the index of its folder current instead of scanning the folder again, and the
// remembered folders of resolved_folders.h true. A caller that took the folder's status itself
// right after the change (through a descriptor of that very folder) gives it as `folderNow`: one
// look at the host path fewer.
void NoteNameAdded(const std::string& entry, const struct stat* folderNow = nullptr);
void NoteNameRemoved(const std::string& entry);
void NoteNameMoved(const std::string& from, const std::string& to);

} // namespace cp
