// OS/2 path names onto the host: drive letters map to host folders; lookup ignores ASCII case
// but an exact spelling wins; "." and ".." are resolved lexically; nothing leads outside a drive.
#pragma once

#include "folder_names.h"
#include "os2_cp.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace cp {

struct HeldFolder;

struct ResolvedPath {
    char drive = 'C';
    std::vector<std::string>
        components; // existing entries in their own spelling, new ones as given
    // Where the name lives on the host (links followed). A plain string: most calls only pass it
    // to the host, and a std::filesystem::path takes every path apart on construction.
    std::string host;
    bool exists = false;         // the last component exists
    bool selfExecutable = false; // the program's own file under its reserved name
    // What the host said of the existing entry (of a link's target) while resolving, so the
    // call need not ask again; not set for a drive's root or the program's own file.
    bool statusKnown = false;
    struct stat status {};
    // The status of the folder that holds the last name, when resolving took it just now (not
    // for a name in a drive's root or one reached through a link).
    bool folderStatusKnown = false;
    struct stat folderStatus {};
    // With a known folder status, when the folder was one remembered and found with no name in
    // another case: the descriptor held open on it (may be null) and when its host path was
    // last seen to lead there (see resolved_folders.h).
    std::shared_ptr<const HeldFolder> folderHeld;
    std::chrono::steady_clock::time_point folderPathSeenAt;
    // With a known folder status: what the folder's name index said of the last name at that
    // status, when it was current (folder_names.h).
    IndexLook indexLook;

    bool IsRoot() const { return components.empty(); }
    std::string Os2Path() const; // "C:\A\B"
    // Os2Path().size(), without building the text: checked for every path resolved.
    std::size_t Os2PathLength() const;
};

enum class Wildcards { Refuse, AllowInLastName };

// NO_ERROR, or ERROR_INVALID_DRIVE, ERROR_PATH_NOT_FOUND (a folder on the way is missing, or the
// name climbs above the root), ERROR_INVALID_NAME, ERROR_FILENAME_EXCED_RANGE, ERROR_ACCESS_DENIED
// (a link leads outside its drive). A missing last name is not an error: see `exists`.
APIRET ResolvePath(const char* os2Path, ResolvedPath& out, Wildcards wildcards = Wildcards::Refuse);

// ResolvePath for a name about to be created, by a caller that took the status of the name's
// folder (`folderSeen`, ResolvedPath::folderStatus) when it began the work that ends in the
// creation, as DosOpenUnnamed does for DosNameFile: when the folder is still the one remembered
// and its index, as our own changes since have left it, holds no such name in any case, the
// name is taken as missing without a look at the host. Else resolved as by ResolvePath.
APIRET ResolveNewNameInFolderSeen(const char* os2Path, const struct stat& folderSeen,
                                  ResolvedPath& out);

// The host root of a drive letter, empty when the machine has no such drive. It stays valid as
// long as the process runs (machines loaded are never let go).
const std::filesystem::path& DriveRoot(char letter);

// True when the host entry is a link whose target, existing or not, lies outside `root` (or that
// ends in a loop). Listings leave such entries out: nothing of a host file outside the drive shows.
bool LinkLeadsOutside(const std::filesystem::path& entry, const std::filesystem::path& root);

// Names OS/2 keeps for itself: a device name (CON, NUL, AUX, PRN, CLOCK$, KBD$, SCREEN$,
// MOUSE$, POINTER$, COM1 to COM9, LPT1 to LPT9) in any case, alone or with an extension
// ("NUL.TXT"), and any name that ends in a dot or a blank. On OS/2 such a name reaches a device or
// is refused; here it is never created as a file or folder.
bool IsReservedName(const std::string& name);

// ERROR_INVALID_NAME when the last name of `path` is reserved, else NO_ERROR. Every call that
// creates a name (DosOpen creating, DosCreateDir, DosMove's target, DosCopy's new target) asks.
APIRET CheckNewName(const ResolvedPath& path);

// True when `name` holds * or ?.
bool HasWildcards(const std::string& name);

// The program's own executable usually lives outside every drive. It is then named
// "\\HOST\<host path with backslashes>"; that one name opens read-only and nothing else under
// \\HOST is reachable. Inside a drive root it simply gets its drive path.
std::string RegisterSelfExecutable(const std::filesystem::path& hostFile);

} // namespace cp
