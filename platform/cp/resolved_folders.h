// Folders that drive paths have led to, remembered: a path below one of them is resolved from
// there instead of name by name from the drive's root (which cost a host lookup per name, for
// every call on every file of a deep folder).
//
// A remembered folder is used only while the host still has the same folder (device and inode)
// at its host path, and while every folder in which a name was matched in another case still
// has the change time it had then (a new exact spelling there would win). Our own removals and
// renames of a folder on the way, and our own creation of a case variant of a name matched in
// another case, forget what they touch. Paths through links are never remembered: a link can be
// turned elsewhere without any folder on the way changing. What the one look at the folder
// cannot tell: a folder moved away on the host and a link to it put in its place is taken as the
// same folder (the host path still leads to it) until it is forgotten. Safe from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace cp {

// How long a look at a remembered folder's host path vouches that the path still leads to it:
// meanwhile the folder is looked at through a descriptor held open on it, which spares the host
// the walk of its path name by name. A folder removed shows at once; one moved away from its
// path (and another put there) is taken as still there for this long after the last look at the
// path, as in the moment between any look at a path and the call that follows it.
inline constexpr std::chrono::milliseconds kFolderPathTrust{50};

// A descriptor held open on a remembered folder (O_PATH), for calls relative to it.
struct HeldFolder {
    int fd = -1;

    explicit HeldFolder(int descriptor) : fd(descriptor) {}
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder();
};

// A folder on the way where a name was found in another case than given, with its status then.
struct InexactMatch {
    std::string folder; // host path
    struct stat status;
    std::string name; // the name as found
};

struct ResolvedFolder {
    std::vector<std::string> components; // the names below the root, in their own spelling
    std::string host;
    struct stat status; // the folder's, taken just now
    std::vector<InexactMatch> inexact;
    // Held open on the folder once it was found again (null before), and when its host path was
    // last seen to lead to it.
    std::shared_ptr<const HeldFolder> held;
    std::chrono::steady_clock::time_point pathSeenAt;

    // Whether `held` may stand for the host path at `now` (see kFolderPathTrust).
    bool HeldTrusted(std::chrono::steady_clock::time_point now) const {
        return held && now - pathSeenAt < kFolderPathTrust;
    }
};

// A host folder's path joined with a name below it; the same in place.
std::string JoinHostPath(const std::string& folder, const std::string& name);
void AppendHostName(std::string& path, const std::string& name);

// The remembered folder for the longest run of `names` (as given, "." and ".." already gone)
// of at most `upTo` names below `root`: the number of names it covers, 0 when none is known.
std::size_t FindResolvedFolder(const std::filesystem::path& root,
                               const std::vector<std::string>& names, std::size_t upTo,
                               ResolvedFolder& found);

// The same without a look at the host, for a caller that took `folderSeen` (the folder's status)
// itself a while ago: the remembered folder of all `upTo` names counts only when it is that same
// folder (device and inode) and was found with no match in another case; its status is then
// `folderSeen`. False when it does not count.
bool FindResolvedFolderSeen(const std::filesystem::path& root,
                            const std::vector<std::string>& names, std::size_t upTo,
                            const struct stat& folderSeen, ResolvedFolder& found);

// Remembers where the first `count` of `names` lead. `folder.status` is the folder's own.
void RememberResolvedFolder(const std::filesystem::path& root,
                            const std::vector<std::string>& names, std::size_t count,
                            const ResolvedFolder& folder);

// Moves on whenever a remembered folder is forgotten, replaced or newly held: a caller that
// found a folder and sees the same number later would find the same folder again.
std::uint64_t ResolvedFoldersGeneration();

// Our own change of the entry at a host path: a removed or renamed entry forgets every
// remembered folder at or below it; an added one every folder whose path matched a case
// variant of its name in its folder.
void ForgetFoldersThrough(const std::string& entry);
void ForgetFoldersOutdoneBy(const std::string& entry);

} // namespace cp
