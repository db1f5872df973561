// DosFindFirst, DosFindNext, DosFindClose at the standard level. A search takes a snapshot of
// the matching names at DosFindFirst and hands them out in HPFS order (ASCII case ignored).
#include "ascii_case.h"
#include "drive_paths.h"
#include "file_status.h"
#include "wildcard.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>

namespace {

namespace fs = std::filesystem;

constexpr HDIR kFirstCreatedHandle = 2;
constexpr ULONG kOptionalAttributes = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;

struct FoundEntry {
    std::string name;
    FILESTATUS3 status;
};

struct FindTable {
    std::mutex mutex;
    std::map<HDIR, std::deque<FoundEntry>> searches;
    HDIR next = kFirstCreatedHandle;
};

FindTable& Table() {
    static FindTable table;
    return table;
}

// Hidden, system and directory entries show only when the filter names them; the high byte
// lists attributes an entry must have.
bool PassesFilter(ULONG attributes, ULONG filter) {
    const ULONG mayHave = filter & 0xFF;
    const ULONG mustHave = (filter >> 8) & 0xFF;
    return (attributes & kOptionalAttributes & ~mayHave) == 0 &&
           (attributes & mustHave) == mustHave;
}

bool Wanted(const std::string& name, const std::string& pattern) {
    return name.size() < CCHMAXPATHCOMP && cp::MatchesPattern(pattern, name);
}

void AddEntry(std::deque<FoundEntry>& found, const std::string& name, const fs::path& host,
              const std::string& pattern, ULONG filter) {
    if (!Wanted(name, pattern)) return;
    FoundEntry entry{name, {}};
    APIRET rc;
    if (!cp::QueryStatus(host, entry.status, rc)) return;
    if (!PassesFilter(entry.status.attrFile, filter)) return;
    found.push_back(entry);
}

// A name of the folder as read, with what the folder said of its kind.
struct FolderName {
    std::string name;
    std::string key; // the name in upper case: HPFS order
    unsigned char type;
};

// The first eight bytes of a key as one number that compares as they do (zeros behind a
// shorter key, which sorts first either way).
std::uint64_t KeyPrefix(const std::string& key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0);
    return prefix;
}

// The names in the open folder, in HPFS order (ASCII case ignored, then byte order). A large
// folder's names are sorted by the first bytes of their keys, held as numbers beside them; the
// strings are compared only where those are the same.
std::vector<FolderName> SortedNames(DIR* dir) {
    std::vector<FolderName> names;
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]))) continue;
        names.push_back({name, cp::AsciiUpper(name), e->d_type});
    }
    struct Order {
        std::uint64_t prefix;
        std::size_t index;
    };
    std::vector<Order> order;
    order.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        order.push_back({KeyPrefix(names[i].key), i});
    std::sort(order.begin(), order.end(), [&names](const Order& a, const Order& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        const FolderName& x = names[a.index];
        const FolderName& y = names[b.index];
        return x.key != y.key ? x.key < y.key : x.name < y.name;
    });
    std::vector<FolderName> sorted;
    sorted.reserve(names.size());
    for (const Order& o : order)
        sorted.push_back(std::move(names[o.index]));
    return sorted;
}

// Fills as many entries as asked for and fit, each FILEFINDBUF3 trimmed to its name and
// aligned to four bytes; returns how many.
ULONG Deliver(std::deque<FoundEntry>& found, PVOID buffer, ULONG size, ULONG wanted) {
    auto* out = static_cast<unsigned char*>(buffer);
    ULONG count = 0, used = 0;
    FILEFINDBUF3* previous = nullptr;
    while (!found.empty() && count < wanted) {
        const FoundEntry& entry = found.front();
        const ULONG length =
            static_cast<ULONG>(offsetof(FILEFINDBUF3, achName) + entry.name.size() + 1);
        if (used + length > size) break;
        auto* record = reinterpret_cast<FILEFINDBUF3*>(out + used);
        record->oNextEntryOffset = 0;
        record->fdateCreation = entry.status.fdateCreation;
        record->ftimeCreation = entry.status.ftimeCreation;
        record->fdateLastAccess = entry.status.fdateLastAccess;
        record->ftimeLastAccess = entry.status.ftimeLastAccess;
        record->fdateLastWrite = entry.status.fdateLastWrite;
        record->ftimeLastWrite = entry.status.ftimeLastWrite;
        record->cbFile = entry.status.cbFile;
        record->cbFileAlloc = entry.status.cbFileAlloc;
        record->attrFile = entry.status.attrFile;
        record->cchName = static_cast<UCHAR>(entry.name.size());
        std::memcpy(record->achName, entry.name.c_str(), entry.name.size() + 1);
        const ULONG aligned = (length + 3) & ~3u;
        if (previous)
            previous->oNextEntryOffset =
                static_cast<ULONG>(reinterpret_cast<unsigned char*>(record) -
                                   reinterpret_cast<unsigned char*>(previous));
        previous = record;
        used += aligned;
        ++count;
        found.pop_front();
    }
    return count;
}

} // namespace

APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf,
                    PULONG pcFileNames, ULONG ulInfoLevel) {
    if (!pszFileSpec || !phdir || !pfindbuf || !pcFileNames || *pcFileNames == 0)
        return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
    if (cbBuf < offsetof(FILEFINDBUF3, achName) + 1) return ERROR_BUFFER_OVERFLOW;

    // The folder part resolves like any path; the last name is the pattern.
    const std::string mask(pszFileSpec);
    const std::size_t cut = mask.find_last_of("\\/");
    const std::size_t split = cut != std::string::npos               ? cut + 1
                              : (mask.size() >= 2 && mask[1] == ':') ? 2
                                                                     : 0;
    const std::string folderSpec = split ? std::string(mask.begin(), mask.begin() + split) : ".";
    const std::string pattern(mask.begin() + static_cast<std::ptrdiff_t>(split), mask.end());
    if (pattern.empty() || pattern.size() >= CCHMAXPATHCOMP ||
        pattern.find_first_of("<>|\":") != std::string::npos)
        return ERROR_FILE_NOT_FOUND;
    cp::ResolvedPath path;
    if (APIRET rc = cp::ResolvePath(folderSpec.c_str(), path)) return rc;
    std::error_code error;
    const bool folderFound =
        path.statusKnown ? S_ISDIR(path.status.st_mode) : fs::is_directory(path.host, error);
    if (path.selfExecutable || !path.exists || !folderFound) return ERROR_PATH_NOT_FOUND;
    const fs::path folder = path.host;

    std::deque<FoundEntry> found;
    if (!path.IsRoot()) { // a drive's root lists neither "." nor ".."
        AddEntry(found, ".", folder, pattern, flAttribute);
        AddEntry(found, "..", folder.parent_path(), pattern, flAttribute);
    }
    if (DIR* dir = ::opendir(folder.c_str())) {
        const fs::path root = cp::DriveRoot(path.drive);
        for (const FolderName& entry : SortedNames(dir)) {
            if (!Wanted(entry.name, pattern)) continue;
            // Only a link (or a name of unknown kind) can lead outside the drive.
            const bool plain = entry.type != DT_LNK && entry.type != DT_UNKNOWN;
            if (!plain && cp::LinkLeadsOutside(folder / entry.name, root)) continue;
            FoundEntry item{entry.name, {}};
            APIRET rc;
            if (!cp::QueryStatusAt(::dirfd(dir), entry.name.c_str(), folder.native(), item.status,
                                   rc))
                continue;
            if (PassesFilter(item.status.attrFile, flAttribute)) found.push_back(item);
        }
        ::closedir(dir);
    }
    if (found.empty()) return ERROR_NO_MORE_FILES;

    const ULONG count = Deliver(found, pfindbuf, cbBuf, *pcFileNames);
    if (count == 0) return ERROR_BUFFER_OVERFLOW;
    *pcFileNames = count;

    FindTable& table = Table();
    std::lock_guard lock(table.mutex);
    HDIR handle = *phdir;
    if (handle == HDIR_CREATE) {
        while (table.searches.count(table.next) || table.next < kFirstCreatedHandle)
            ++table.next;
        handle = table.next++;
    } else if (handle != HDIR_SYSTEM && !table.searches.count(handle)) {
        return ERROR_INVALID_HANDLE;
    }
    table.searches[handle] = std::move(found);
    *phdir = handle;
    return NO_ERROR;
}

APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames) {
    if (!pfindbuf || !pcFilenames || *pcFilenames == 0) return ERROR_INVALID_PARAMETER;
    FindTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto it = table.searches.find(hDir);
    if (it == table.searches.end()) return ERROR_INVALID_HANDLE;
    if (it->second.empty()) {
        *pcFilenames = 0;
        return ERROR_NO_MORE_FILES;
    }
    const ULONG count = Deliver(it->second, pfindbuf, cbfindbuf, *pcFilenames);
    if (count == 0) return ERROR_BUFFER_OVERFLOW;
    *pcFilenames = count;
    return NO_ERROR;
}

APIRET DosFindClose(HDIR hDir) {
    FindTable& table = Table();
    std::lock_guard lock(table.mutex);
    if (!table.searches.erase(hDir)) return ERROR_INVALID_HANDLE;
    return NO_ERROR;
}
