// Creating and removing names: DosCreateDir, DosDeleteDir, DosDelete, DosMove.
#include "drive_paths.h"
#include "drive_space.h"
#include "file_attributes.h"
#include "file_handles.h"
#include "folder_names.h"
#include "host_errors.h"
#include "process_drives.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The common first step of every call here: a null name is refused, a resolver error is passed on,
// and the program's own executable cannot be changed.
APIRET ResolveForChange(PCSZ name, cp::ResolvedPath& path) {
    if (!name) return ERROR_INVALID_PARAMETER;
    if (APIRET rc = cp::ResolvePath(name, path)) return rc;
    if (path.selfExecutable) return ERROR_ACCESS_DENIED;
    return NO_ERROR;
}

// The status resolving took of an existing entry, or a fresh one when it took none.
bool StatusOf(const cp::ResolvedPath& path, struct stat& status) {
    // Reuses the status taken while resolving to avoid a second stat; only falls back to stat when
    // none was taken.
    if (path.statusKnown) {
        status = path.status;
        return true;
    }
    return ::stat(path.host.c_str(), &status) == 0;
}

// The last name of an OS/2 path as the caller spelled it; the resolved spelling for "." and "..".
std::string GivenLastName(const char* text, const cp::ResolvedPath& path) {
    // DosMove uses this for a case-only rename, so "C:\A\readme.TXT" gives "readme.TXT"; an empty
    // last name, ".", or ".." falls back to the resolved last component, which must exist.
    const std::string given(text);
    const std::size_t cut = given.find_last_of("\\/:");
    const std::string name = cut == std::string::npos ? given : given.substr(cut + 1);
    if (name.empty() || name == "." || name == "..") return path.components.back();
    return name;
}

bool IsCurrentDirectory(const cp::ResolvedPath& path) {
    // True when the path's components are a prefix of the drive's current directory, i.e. the path
    // is that directory or above it: with C:\A\B current, C:\A is true.
    return cp::CurrentDirectoryOf(path.drive).size() >= path.components.size() && [&] {
        const auto current = cp::CurrentDirectoryOf(path.drive);
        for (std::size_t i = 0; i < path.components.size(); ++i)
            if (current[i] != path.components[i]) return false;
        return true;
    }();
}

} // namespace

APIRET DosCreateDir(PCSZ pszDirName, PEAOP2) {
    cp::ResolvedPath path;
    if (APIRET rc = ResolveForChange(pszDirName, path)) return rc;
    // An existing name, or the root, is refused as ERROR_ACCESS_DENIED before the new name is
    // checked.
    if (path.IsRoot() || path.exists) return ERROR_ACCESS_DENIED;
    if (APIRET rc = cp::CheckNewName(path)) return rc;
    if (::mkdir(path.host.c_str(), 0777) != 0) return cp::ErrorFromErrno(errno, true);
    // Bookkeeping is updated only after mkdir succeeds, so it records only real changes.
    cp::NoteNameAdded(path.host);
    return NO_ERROR;
}

APIRET DosDeleteDir(PCSZ pszDir) {
    cp::ResolvedPath path;
    if (APIRET rc = ResolveForChange(pszDir, path)) return rc;
    if (!path.exists) return ERROR_PATH_NOT_FOUND;
    // A missing path reports ERROR_PATH_NOT_FOUND before the root is considered.
    if (path.IsRoot()) return ERROR_ACCESS_DENIED;
    struct stat status;
    if (!StatusOf(path, status) || !S_ISDIR(status.st_mode)) return ERROR_ACCESS_DENIED;
    // Neither the current directory of its drive nor one above it can go.
    if (IsCurrentDirectory(path)) return ERROR_CURRENT_DIRECTORY;
    if (::rmdir(path.host.c_str()) != 0) return cp::ErrorFromErrno(errno, true);
    cp::NoteNameRemoved(path.host);
    return NO_ERROR;
}

APIRET DosDelete(PCSZ pszFile) {
    cp::ResolvedPath path;
    if (APIRET rc = ResolveForChange(pszFile, path)) return rc;
    if (!path.exists) return ERROR_FILE_NOT_FOUND;
    struct stat status;
    if (!StatusOf(path, status)) return ERROR_FILE_NOT_FOUND;
    if (S_ISDIR(status.st_mode)) return ERROR_ACCESS_DENIED;
    // Read-only and open files are refused before anything is removed.
    if (cp::IsReadOnly(status)) return ERROR_ACCESS_DENIED;
    if (cp::IsFileOpen(status)) return ERROR_SHARING_VIOLATION;
    // The space is measured before unlink, while the file still exists, and given back only after
    // unlink succeeds.
    const std::uint64_t freed = cp::FreedByRemoving(path.drive, path.host);
    if (::unlink(path.host.c_str()) != 0) return cp::ErrorFromErrno(errno);
    cp::NoteNameRemoved(path.host);
    cp::GiveBackSpace(path.drive, freed);
    return NO_ERROR;
}

APIRET DosMove(PCSZ pszOld, PCSZ pszNew) {
    cp::ResolvedPath from, to;
    if (APIRET rc = ResolveForChange(pszOld, from)) return rc;
    if (APIRET rc = ResolveForChange(pszNew, to)) return rc;
    if (!from.exists) return ERROR_FILE_NOT_FOUND;
    // Different drives are refused before the roots or the target name are examined.
    if (from.drive != to.drive) return ERROR_NOT_SAME_DEVICE;
    if (from.IsRoot() || to.IsRoot()) return ERROR_ACCESS_DENIED;
    // A change of case only is a rename of the same entry; any other existing target refuses.
    std::error_code error;
    // equivalent holds when both names reach one entry, as for a rename that changes only the
    // case.
    if (to.exists && !fs::equivalent(from.host, to.host, error)) return ERROR_ACCESS_DENIED;
    if (APIRET rc = cp::CheckNewName(to)) return rc;
    fs::path target = to.host;
    // For that case-only rename the target is rebuilt from to.host's parent and the name as the
    // caller typed it, so the new spelling is the one written.
    if (to.exists) target = fs::path(to.host).parent_path() / GivenLastName(pszNew, to);
    struct stat status;
    // The open-file check runs after all name checks; if no status can be had, the check is
    // skipped and rename decides.
    if (StatusOf(from, status) && cp::IsFileOpen(status)) return ERROR_SHARING_VIOLATION;
    if (std::rename(from.host.c_str(), target.c_str()) != 0) return cp::ErrorFromErrno(errno, true);
    // Bookkeeping follows only a successful rename, with the target as actually used.
    cp::NoteNameMoved(from.host, target);
    return NO_ERROR;
}
