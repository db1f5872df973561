#include "drive_paths.h"
#include "ascii_case.h"
#include "folder_names.h"

#include "machine_config.h"
#include "process_drives.h"
#include "resolved_folders.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace cp {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxPath = CCHMAXPATH - 1;          // characters, without the NUL
constexpr std::size_t kMaxComponent = CCHMAXPATHCOMP - 1; // characters of one name
constexpr const char* kSelfPrefix = "\\\\HOST";
constexpr int kMaxLinkHops = 40; // as the host allows

struct SelfExecutable {
    std::mutex mutex;
    std::string os2Name; // reserved form, empty when the file lies inside a drive
    fs::path host;
};

SelfExecutable& Self() {
    static SelfExecutable self;
    return self;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

APIRET CheckName(const std::string& name, bool wildcardsAllowed) {
    if (name.size() > kMaxComponent) return ERROR_FILENAME_EXCED_RANGE;
    for (unsigned char c : name) {
        switch (c) {
        case '<':
        case '>':
        case '|':
        case '"':
        case ':':
            return ERROR_INVALID_NAME;
        case '*':
        case '?':
            if (!wildcardsAllowed) return ERROR_INVALID_NAME;
            break;
        default:
            if (c < 0x20) return ERROR_INVALID_NAME;
        }
    }
    return NO_ERROR;
}

bool InsideRoot(const fs::path& candidate, const fs::path& root) {
    const std::string c = candidate.string(), r = root.string();
    if (c == r) return true;
    if (c.size() <= r.size() || c.compare(0, r.size(), r) != 0) return false;
    return r.back() == '/' || c[r.size()] == '/';
}

// Where a link leads on the host: further links on the way are followed, and the part that does
// not exist (yet) is taken lexically, so a dangling link is judged by where its target would be.
// Nothing on a loop of links.
std::optional<fs::path> LinkTarget(const fs::path& link) {
    std::vector<std::string> pending; // names still to walk, the next one last
    auto queue = [&pending](const fs::path& path) {
        std::vector<std::string> names;
        for (const auto& name : path.relative_path())
            names.push_back(name.string());
        pending.insert(pending.end(), names.rbegin(), names.rend());
    };
    std::error_code error;
    fs::path target = fs::read_symlink(link, error);
    if (error) return std::nullopt;
    fs::path at = target.is_absolute() ? fs::path("/") : link.parent_path();
    queue(target);
    bool missing = false;
    for (int hops = 1; !pending.empty();) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            at = at.parent_path();
            continue;
        }
        const fs::path next = at / name;
        struct stat st;
        if (missing || ::lstat(next.c_str(), &st) != 0) {
            missing = true;
            at = next;
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            at = next;
            continue;
        }
        if (++hops > kMaxLinkHops) return std::nullopt;
        target = fs::read_symlink(next, error);
        if (error) return std::nullopt;
        if (target.is_absolute()) at = "/";
        queue(target);
    }
    return at;
}

// An entry of a folder as found, with what lstat said of it.
struct FoundEntry {
    std::string name;
    struct stat st;
};

// The entry of `folder` named `wanted`: the exact spelling when present, else the first
// (in byte order, for stable results) that differs only in ASCII case. `folderStatus`, when
// given, is the folder's own status taken just before; `path`, when given, learns what else
// the folder's index said at that look (its indexLook).
std::optional<FoundEntry> FindEntry(const std::string& folder, const std::string& wanted,
                                    const struct stat* folderStatus, ResolvedPath* path = nullptr) {
    // A folder whose index is current answers for a missing name without a look at the host.
    if (folderStatus && !(path ? NameMayExist(folder, wanted, *folderStatus, path->indexLook)
                               : NameMayExist(folder, wanted, *folderStatus)))
        return std::nullopt;
    FoundEntry found;
    if (::lstat(JoinHostPath(folder, wanted).c_str(), &found.st) == 0) {
        found.name = wanted;
        return found;
    }
    std::optional<std::string> other = folderStatus
                                           ? FindNameIgnoringCase(folder, wanted, *folderStatus)
                                           : FindNameIgnoringCase(folder, wanted);
    if (!other || ::lstat(JoinHostPath(folder, *other).c_str(), &found.st) != 0)
        return std::nullopt;
    found.name = std::move(*other);
    return found;
}

APIRET ResolveSelf(const std::string& text, ResolvedPath& out) {
    SelfExecutable& self = Self();
    std::lock_guard lock(self.mutex);
    if (self.os2Name.empty() || !EqualsIgnoringCase(text, self.os2Name))
        return ERROR_PATH_NOT_FOUND;
    out = ResolvedPath{};
    out.drive = 0;
    out.host = self.host;
    out.exists = true;
    out.selfExecutable = true;
    return NO_ERROR;
}

} // namespace

std::size_t ResolvedPath::Os2PathLength() const {
    if (selfExecutable) return Self().os2Name.size();
    std::size_t length = 3 + (components.empty() ? 0 : components.size() - 1);
    for (const std::string& name : components)
        length += name.size();
    return length;
}

std::string ResolvedPath::Os2Path() const {
    if (selfExecutable) return Self().os2Name;
    std::string text{drive, ':', '\\'};
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i) text += '\\';
        text += components[i];
    }
    return text;
}

const fs::path& DriveRoot(char letter) {
    static const fs::path none;
    const auto& drives = machine::CurrentMachine().drives;
    const auto it = drives.find(AsciiUpper(letter));
    return it == drives.end() ? none : it->second.root;
}

bool IsReservedName(const std::string& name) {
    if (name.empty()) return false;
    if (name.back() == '.' || name.back() == ' ') return true;
    // Asked for every name created: compared in place, without an upper-case copy.
    const std::string_view base = std::string_view(name).substr(0, name.find('.'));
    static constexpr std::string_view kDevices[] = {
        "CON", "NUL", "AUX", "PRN", "CLOCK$", "KBD$", "SCREEN$", "MOUSE$", "POINTER$"};
    for (const std::string_view device : kDevices)
        if (EqualsIgnoringCase(base, device)) return true;
    return base.size() == 4 &&
           (EqualsIgnoringCase(base.substr(0, 3), "COM") ||
            EqualsIgnoringCase(base.substr(0, 3), "LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}

APIRET CheckNewName(const ResolvedPath& path) {
    if (path.IsRoot() || path.selfExecutable) return NO_ERROR;
    return IsReservedName(path.components.back()) ? ERROR_INVALID_NAME : NO_ERROR;
}

bool HasWildcards(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

namespace {

// The lexical pass of the folder part of the last full path (one with its drive) this thread
// passed through LexicalNames: the files of one folder come one after the other, and their
// folder's names need not be taken apart again for each.
struct LexicalFolder {
    std::string text; // the path up to and including its last separator, as given
    std::vector<std::string> names;
};
thread_local LexicalFolder lastFolder;

// Where the last name of a full path begins (after its last separator), or npos when the path
// has no drive, or its last name is empty, "." or "..": only such paths take the short way.
std::size_t PlainLastName(std::string_view text) {
    if (text.size() < 4 || text[1] != ':' || !IsSeparator(text[2])) return std::string::npos;
    std::size_t leaf = text.size();
    while (!IsSeparator(text[leaf - 1])) // text[2] is one
        --leaf;
    if (leaf == text.size() ||
        (text[leaf] == '.' &&
         (leaf + 1 == text.size() || (text[leaf + 1] == '.' && leaf + 2 == text.size()))))
        return std::string::npos;
    return leaf;
}

APIRET CheckLength(const std::vector<std::string>& names) {
    std::size_t length = 3; // "X:\"
    for (const std::string& name : names)
        length += name.size() + 1;
    return length - (names.empty() ? 0 : 1) > kMaxPath ? ERROR_FILENAME_EXCED_RANGE : NO_ERROR;
}

// The lexical pass: the drive, its host root and the names below it, "." and ".." resolved and
// the current directory put in front of a relative path. Not for the program's own name.
APIRET LexicalNames(std::string_view text, Wildcards wildcards, char& drive, const fs::path*& root,
                    std::vector<std::string>& names) {
    const std::size_t leaf = PlainLastName(text);
    if (leaf != std::string::npos && leaf == lastFolder.text.size() &&
        text.compare(0, leaf, lastFolder.text) == 0) {
        drive = AsciiUpper(text[0]);
        root = &DriveRoot(drive);
        if (!root->empty()) {
            const std::string name(text.substr(leaf));
            if (APIRET rc = CheckName(name, wildcards == Wildcards::AllowInLastName)) return rc;
            names.reserve(lastFolder.names.size() + 1);
            names = lastFolder.names;
            names.push_back(name);
            return CheckLength(names);
        }
    }
    std::size_t pos = 0;
    if (text.size() >= 2 && text[1] == ':') {
        drive = AsciiUpper(text[0]);
        if (drive < 'A' || drive > 'Z') return ERROR_INVALID_DRIVE;
        pos = 2;
    } else {
        drive = CurrentDriveLetter();
    }
    root = &DriveRoot(drive);
    if (root->empty()) return ERROR_INVALID_DRIVE;

    // Start from the root or the drive's current directory.
    names.clear();
    if (pos >= text.size() || !IsSeparator(text[pos])) names = CurrentDirectoryOf(drive);
    std::vector<std::string> given;
    for (std::size_t i = pos; i <= text.size(); ++i) {
        if (i == text.size() || IsSeparator(text[i])) {
            if (i > pos) given.emplace_back(text.substr(pos, i - pos));
            pos = i + 1;
        }
    }
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string& name = given[i];
        if (name == ".") continue;
        if (name == "..") {
            if (names.empty()) return ERROR_PATH_NOT_FOUND; // would climb above the root
            names.pop_back();
            continue;
        }
        const bool last = i + 1 == given.size();
        if (APIRET rc = CheckName(name, last && wildcards == Wildcards::AllowInLastName)) return rc;
        names.push_back(name);
    }

    if (APIRET rc = CheckLength(names)) return rc;
    if (leaf != std::string::npos) {
        lastFolder.text.assign(text, 0, leaf);
        lastFolder.names.assign(names.begin(), names.end() - 1);
    }
    return NO_ERROR;
}

bool SelfName(std::string_view text) {
    return text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1]);
}

} // namespace

APIRET ResolvePath(const char* os2Path, ResolvedPath& out, Wildcards wildcards) {
    if (!os2Path || !*os2Path) return ERROR_PATH_NOT_FOUND;
    const std::string_view text(os2Path);
    if (SelfName(text)) return ResolveSelf(std::string(text), out);

    ResolvedPath result;
    const fs::path* rootPath = nullptr;
    // The names' room is kept from call to call: nothing below calls back in here.
    thread_local std::vector<std::string> scratch;
    std::vector<std::string>& names = scratch;
    if (APIRET rc = LexicalNames(text, wildcards, result.drive, rootPath, names)) return rc;
    const fs::path& root = *rootPath;

    // Host pass: match each name, follow links, and stay inside the drive. A folder resolved
    // before spares the names up to it.
    std::string current;
    bool exists = true;
    ResolvedFolder folder; // the folder the walk stands in, as far as it is known
    const std::size_t parents = names.empty() ? 0 : names.size() - 1;
    const std::size_t known = FindResolvedFolder(root, names, parents, folder);
    bool folderStatusKnown = known > 0;
    bool rememberable = true; // no link on the way, and every other-case match can be checked
    if (known > 0) {
        result.components = std::move(folder.components);
        current = std::move(folder.host);
    } else {
        current = root.native();
    }
    result.components.reserve(names.size());
    struct stat status {};
    for (std::size_t i = known; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        if (!exists) return ERROR_PATH_NOT_FOUND; // a folder on the way is missing
        if (last && folderStatusKnown && rememberable) {
            result.folderStatusKnown = true;
            result.folderStatus = folder.status;
            if (i == known && folder.inexact.empty()) { // the remembered folder itself
                result.folderHeld = folder.held;
                result.folderPathSeenAt = folder.pathSeenAt;
            }
        }
        std::optional<FoundEntry> found =
            HasWildcards(names[i])
                ? std::nullopt
                : FindEntry(current, names[i], folderStatusKnown ? &folder.status : nullptr,
                            last && result.folderStatusKnown ? &result : nullptr);
        folderStatusKnown = false;
        if (!found) {
            exists = false;
            result.components.push_back(names[i]);
            AppendHostName(current, names[i]);
            continue;
        }
        if (found->name != names[i] && !last) {
            InexactMatch match{current, {}, found->name};
            if (::stat(current.c_str(), &match.status) == 0)
                folder.inexact.push_back(std::move(match));
            else
                rememberable = false;
        }
        result.components.push_back(found->name);
        // lstat's answer serves for a plain entry; a link is judged by its target.
        status = found->st;
        if (S_ISLNK(found->st.st_mode)) {
            const std::optional<fs::path> target = LinkTarget(JoinHostPath(current, found->name));
            if (!target || !InsideRoot(*target, root)) return ERROR_ACCESS_DENIED;
            current = target->native();
            exists = ::stat(current.c_str(), &status) == 0;
            rememberable = false;
        } else {
            AppendHostName(current, found->name);
        }
        const bool directory = exists && S_ISDIR(status.st_mode);
        if (!last && exists && !directory) return ERROR_PATH_NOT_FOUND;
        if (!last && directory) {
            folder.status = status;
            folderStatusKnown = true;
            if (i + 1 == parents && rememberable) {
                folder.components = result.components;
                folder.host = current;
                RememberResolvedFolder(root, names, parents, folder);
            }
        }
    }
    result.host = std::move(current);
    result.exists = exists;
    result.statusKnown = exists && !names.empty();
    if (result.statusKnown) result.status = status;
    if (result.Os2PathLength() > kMaxPath) return ERROR_FILENAME_EXCED_RANGE;
    out = std::move(result);
    return NO_ERROR;
}

APIRET ResolveNewNameInFolderSeen(const char* os2Path, const struct stat& folderSeen,
                                  ResolvedPath& out) {
    const std::string_view text = os2Path ? os2Path : "";
    ResolvedPath result;
    const fs::path* root = nullptr;
    std::vector<std::string> names;
    ResolvedFolder folder;
    if (SelfName(text) || text.empty() ||
        LexicalNames(text, Wildcards::Refuse, result.drive, root, names) || names.empty() ||
        !FindResolvedFolderSeen(*root, names, names.size() - 1, folderSeen, folder) ||
        NameMayExistSinceLook(folder.host, names.back(), folderSeen))
        return ResolvePath(os2Path, out);
    result.components = std::move(folder.components);
    result.components.push_back(names.back());
    result.host = std::move(folder.host);
    AppendHostName(result.host, names.back());
    result.folderStatusKnown = true;
    result.folderStatus = folderSeen;
    result.folderHeld = std::move(folder.held);
    result.folderPathSeenAt = folder.pathSeenAt;
    if (result.Os2PathLength() > kMaxPath) return ERROR_FILENAME_EXCED_RANGE;
    out = std::move(result);
    return NO_ERROR;
}

bool LinkLeadsOutside(const fs::path& entry, const fs::path& root) {
    std::error_code error;
    if (!fs::is_symlink(entry, error)) return false;
    const std::optional<fs::path> target = LinkTarget(entry);
    return !target || !InsideRoot(*target, root);
}

std::string RegisterSelfExecutable(const fs::path& hostFile) {
    std::error_code error;
    const fs::path file = fs::weakly_canonical(hostFile, error);
    for (const auto& [letter, drive] : machine::CurrentMachine().drives) {
        if (InsideRoot(file, drive.root) && file != drive.root) {
            std::string text{letter, ':'};
            for (const auto& part : file.lexically_relative(drive.root))
                text += "\\" + part.string();
            return text;
        }
    }
    SelfExecutable& self = Self();
    std::lock_guard lock(self.mutex);
    self.host = file;
    self.os2Name = kSelfPrefix;
    for (const auto& part : file.relative_path())
        self.os2Name += "\\" + part.string();
    return self.os2Name;
}

} // namespace cp
