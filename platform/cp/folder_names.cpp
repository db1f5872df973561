#include "folder_names.h"

#include "ascii_case.h"
#include "folded_name_set.h"
#include "resolved_folders.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <list>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <utility>

namespace cp {
namespace {

namespace fs = std::filesystem;

// Folders indexed at once; the least recently used one goes first.
constexpr std::size_t kMaxFolders = 64;
// A change time younger than this may share its clock tick with a later change on a file system
// with coarse time stamps: such an index is scanned once more when the folder has settled.
constexpr std::int64_t kSettleNanoseconds = 50'000'000;

// What tells that a folder changed: the kernel gives every change of the folder a new change time
// (fine-grained once the time was looked at), and a replaced folder has another inode.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
    timespec modified{};

    bool operator==(const Stamp& o) const {
        return device == o.device && inode == o.inode && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

bool StampOf(const struct stat& st, Stamp& stamp) {
    if (!S_ISDIR(st.st_mode)) return false;
    stamp = Stamp{st.st_dev, st.st_ino, st.st_ctim, st.st_mtim};
    return true;
}

bool ReadStamp(const std::string& folder, Stamp& stamp) {
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && StampOf(st, stamp);
}

bool Settled(const Stamp& stamp) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t age = (std::int64_t(now.tv_sec) - stamp.changed.tv_sec) * 1'000'000'000 +
                             (now.tv_nsec - stamp.changed.tv_nsec);
    return age > kSettleNanoseconds;
}

struct FolderIndex {
    std::string folder;
    Stamp stamp;
    // The folder's stamp at the last look that found the index current (or read the folder):
    // our own changes since move `stamp` on, not this.
    Stamp looked;
    bool settled = false;
    std::optional<mode_t> newFileMode; // see NewFileMode
    std::uint64_t version = 0;         // a new number at every change of `names`
    FoldedNameSet names;
};

class NameIndexes {
public:
    std::optional<std::string> Find(const std::string& folder, const std::string& wanted,
                                    const struct stat* folderStatus) {
        Stamp now;
        if (folderStatus ? !StampOf(*folderStatus, now) : !ReadStamp(folder, now))
            return std::nullopt;
        std::lock_guard lock(mutex_);
        FolderIndex* index = Lookup(folder);
        if (!index || !(index->stamp == now) || (!index->settled && Settled(now))) {
            index = Scan(folder, now);
            if (!index) return std::nullopt;
        }
        index->looked = now;
        return index->names.FirstFolded(wanted);
    }

    bool MayExist(const std::string& folder, const std::string& wanted,
                  const struct stat& folderStatus, IndexLook* look = nullptr) {
        Stamp now;
        if (!StampOf(folderStatus, now)) return true;
        std::lock_guard lock(mutex_);
        FolderIndex* index = Lookup(folder);
        if (!index || !(index->stamp == now) || (!index->settled && Settled(now))) return true;
        index->looked = now;
        const bool present = index->names.ContainsFolded(wanted);
        // The index is current since this very look: NewFileMode would answer from it.
        if (look) {
            look->answered = true;
            look->newFileMode = index->newFileMode;
            look->missingAt = present ? 0 : index->version;
        }
        return present;
    }

    bool MayExistSinceLook(const std::string& folder, const std::string& wanted,
                           const struct stat& folderSeen) {
        std::lock_guard lock(mutex_);
        const FolderIndex* index = CurrentSince(folder, folderSeen);
        return !index || index->names.ContainsFolded(wanted);
    }

    bool MayExistSinceLook(const std::string& folder, const std::string& wanted,
                           const struct stat& folderSeen, const IndexLook& look) {
        std::lock_guard lock(mutex_);
        const FolderIndex* index = CurrentSince(folder, folderSeen);
        if (!index) return true;
        if (look.missingAt != 0 && look.missingAt == index->version) return false;
        return index->names.ContainsFolded(wanted);
    }

    std::optional<mode_t> NewFileMode(const std::string& folder, const struct stat& folderSeen) {
        std::lock_guard lock(mutex_);
        const FolderIndex* index = CurrentSince(folder, folderSeen);
        return index ? index->newFileMode : std::nullopt;
    }

    void NoteNewFileMode(const std::string& folder, const struct stat& folderSeen, mode_t mode) {
        std::lock_guard lock(mutex_);
        if (FolderIndex* index = CurrentSince(folder, folderSeen)) index->newFileMode = mode;
    }

    void Added(const std::string& entry, const struct stat* folderNow = nullptr) {
        const auto [folder, name] = SplitEntry(entry);
        Change(
            folder, [&](FolderIndex& index) { index.names.Insert(name); }, folderNow);
    }

    void Removed(const std::string& entry) {
        const auto [folder, name] = SplitEntry(entry);
        Change(folder, [&](FolderIndex& index) { index.names.Erase(name); });
    }

    void Moved(const std::string& from, const std::string& to) {
        const auto [fromFolder, fromName] = SplitEntry(from);
        const auto [toFolder, toName] = SplitEntry(to);
        if (fromFolder != toFolder) {
            Removed(from);
            Added(to);
            return;
        }
        // A rename within one folder: one look at the folder for both names.
        Change(fromFolder, [&](FolderIndex& index) {
            index.names.Erase(fromName);
            index.names.Insert(toName);
        });
    }

private:
    // A host entry's folder and name, split at its last slash, as the parts of the text given.
    static std::pair<std::string_view, std::string_view> SplitEntry(std::string_view entry) {
        std::size_t slash = entry.find_last_of('/');
        if (slash == std::string::npos) return {std::string_view(), entry};
        std::size_t end = slash;
        while (end > 0 && entry[end - 1] == '/')
            --end;
        return {entry.substr(0, end == 0 ? 1 : end), entry.substr(slash + 1)};
    }

    // The folder's index when it was found current at the look that took `folderSeen`: what it
    // holds is then the folder as that look saw it with our own changes since. Call with the
    // mutex held.
    FolderIndex* CurrentSince(const std::string& folder, const struct stat& folderSeen) {
        Stamp then;
        if (!StampOf(folderSeen, then)) return nullptr;
        FolderIndex* index = Lookup(folder);
        if (!index || !(index->looked == then) || (!index->settled && Settled(then)))
            return nullptr;
        return index;
    }

    FolderIndex* Lookup(std::string_view folder) {
        const auto it = std::find_if(indexes_.begin(), indexes_.end(),
                                     [&](const FolderIndex& i) { return i.folder == folder; });
        if (it == indexes_.end()) return nullptr;
        indexes_.splice(indexes_.begin(), indexes_, it); // most recently used first
        return &indexes_.front();
    }

    // Reads the folder anew; `stamp` was taken before the reading, so a change made meanwhile
    // shows at the next lookup.
    FolderIndex* Scan(const std::string& folder, const Stamp& stamp) {
        if (FolderIndex* old = Lookup(folder)) {
            (void)old;
            indexes_.pop_front();
        }
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return nullptr;
        FolderIndex index;
        index.folder = folder;
        index.stamp = stamp;
        index.version = ++versions_;
        index.looked = stamp;
        index.settled = Settled(stamp);
        while (const dirent* e = ::readdir(dir)) {
            const char* name = e->d_name;
            if (name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]))) continue;
            index.names.Insert(name);
        }
        ::closedir(dir);
        indexes_.push_front(std::move(index));
        if (indexes_.size() > kMaxFolders) indexes_.pop_back();
        return &indexes_.front();
    }

    // Our own change, made just now: the index of the folder takes it in and the folder's new
    // stamp. (A change by someone else between our last look and ours goes unseen until the
    // folder changes again; the host gives no way to tell the two apart.)
    // `folderNow`, when given, is the folder's status taken right after the change.
    template <typename Apply>
    void Change(std::string_view folder, const Apply& apply,
                const struct stat* folderNow = nullptr) {
        std::lock_guard lock(mutex_);
        FolderIndex* index = Lookup(folder);
        if (!index) return; // a folder not indexed has nothing to keep current
        Stamp now;
        const bool stamped =
            folderNow ? StampOf(*folderNow, now) : ReadStamp(std::string(folder), now);
        // Another folder in its place since (same path, another inode): the names are not its.
        if (!stamped || now.device != index->stamp.device || now.inode != index->stamp.inode) {
            indexes_.pop_front();
            return;
        }
        apply(*index);
        index->version = ++versions_;
        index->stamp = now;
        index->settled = index->settled && Settled(now);
    }

    std::mutex mutex_;
    std::list<FolderIndex> indexes_;
    std::uint64_t versions_ = 0; // the last version given
};

NameIndexes& Indexes() {
    static NameIndexes indexes;
    return indexes;
}

} // namespace

std::optional<std::string> FindNameIgnoringCase(const std::string& folder,
                                                const std::string& wanted) {
    return Indexes().Find(folder, wanted, nullptr);
}

std::optional<std::string> FindNameIgnoringCase(const std::string& folder,
                                                const std::string& wanted,
                                                const struct stat& folderStatus) {
    return Indexes().Find(folder, wanted, &folderStatus);
}

bool NameMayExist(const std::string& folder, const std::string& wanted,
                  const struct stat& folderStatus) {
    return Indexes().MayExist(folder, wanted, folderStatus);
}

bool NameMayExist(const std::string& folder, const std::string& wanted,
                  const struct stat& folderStatus, IndexLook& look) {
    return Indexes().MayExist(folder, wanted, folderStatus, &look);
}

bool NameMayExistSinceLook(const std::string& folder, const std::string& wanted,
                           const struct stat& folderSeen, const IndexLook& look) {
    return Indexes().MayExistSinceLook(folder, wanted, folderSeen, look);
}

bool NameMayExistSinceLook(const std::string& folder, const std::string& wanted,
                           const struct stat& folderSeen) {
    return Indexes().MayExistSinceLook(folder, wanted, folderSeen);
}

std::optional<mode_t> NewFileMode(const std::string& folder, const struct stat& folderSeen) {
    return Indexes().NewFileMode(folder, folderSeen);
}

void NoteNewFileMode(const std::string& folder, const struct stat& folderSeen, mode_t mode) {
    Indexes().NoteNewFileMode(folder, folderSeen, mode);
}

void NoteNameAdded(const std::string& entry, const struct stat* folderNow) {
    Indexes().Added(entry, folderNow);
    ForgetFoldersOutdoneBy(entry);
}

void NoteNameRemoved(const std::string& entry) {
    Indexes().Removed(entry);
    ForgetFoldersThrough(entry);
}

void NoteNameMoved(const std::string& from, const std::string& to) {
    Indexes().Moved(from, to);
    ForgetFoldersThrough(from);
    ForgetFoldersOutdoneBy(to);
}

} // namespace cp
