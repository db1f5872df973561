#include "resolved_folders.h"

#include "ascii_case.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

namespace cp {
namespace {

namespace fs = std::filesystem;

// Folders remembered at once; the least recently used one goes first.
constexpr std::size_t kMaxFolders = 256;
// Of these, held open at once at most: each holds a descriptor of the process's. The least
// recently used one lets go first.
constexpr std::size_t kMaxHeld = 16;
// A change time younger than this may share its clock tick with a change still to come (file
// systems stamp with a coarse clock): a match in another case made in such a folder is not
// remembered, since a new exact spelling there might not show in the change time.
constexpr std::int64_t kSettleNanoseconds = 50'000'000;

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Unchanged(const struct stat& then, const struct stat& now) {
    return then.st_dev == now.st_dev && then.st_ino == now.st_ino &&
           SameTime(then.st_ctim, now.st_ctim) && SameTime(then.st_mtim, now.st_mtim);
}

bool Settled(const struct stat& st) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t age = (std::int64_t(now.tv_sec) - st.st_ctim.tv_sec) * 1'000'000'000 +
                             (now.tv_nsec - st.st_ctim.tv_nsec);
    return age > kSettleNanoseconds;
}

// The key of the first `count` names below a root. Names hold no separator, so "\" joins them
// without ambiguity; the root (a host path) ends at the first NUL.
void KeyOf(const fs::path& root, const std::vector<std::string>& names, std::size_t count,
           std::string& key) {
    key = root.native();
    key += '\0';
    for (std::size_t i = 0; i < count; ++i) {
        if (i) key += '\\';
        key += names[i];
    }
}

std::string KeyOf(const fs::path& root, const std::vector<std::string>& names, std::size_t count) {
    std::string key;
    KeyOf(root, names, count, key);
    return key;
}

// What a caller gets of a remembered folder: a copy, with room behind its names for the one
// name the caller usually adds.
void CopyOut(const ResolvedFolder& folder, ResolvedFolder& found) {
    found.components.reserve(folder.components.size() + 1);
    found.components.assign(folder.components.begin(), folder.components.end());
    found.host = folder.host;
    found.status = folder.status;
    found.inexact = folder.inexact;
    found.held = folder.held;
    found.pathSeenAt = folder.pathSeenAt;
}

// The host path of a folder entry with its name folded, to find the matches it could outdo.
std::string VariantKey(const std::string& folder, const std::string& name) {
    return JoinHostPath(folder, AsciiUpper(name));
}

struct Remembered {
    std::string key;
    ResolvedFolder folder;
    std::vector<std::string> way;      // host paths of the folders on the way, itself included
    std::vector<std::string> variants; // VariantKey of each match in another case
};

class FolderMemory {
public:
    std::size_t Find(const fs::path& root, const std::vector<std::string>& names, std::size_t upTo,
                     ResolvedFolder& found) {
        std::lock_guard lock(mutex_);
        if (byKey_.empty()) return 0;
        std::string& key = key_;
        KeyOf(root, names, upTo, key);
        for (std::size_t count = upTo; count > 0; --count) {
            if (count < upTo) key.resize(key.size() - names[count].size() - 1);
            const auto it = byKey_.find(key);
            if (it == byKey_.end()) continue;
            const auto entry = it->second;
            if (!StillValid(entry->folder)) {
                Drop(entry);
                continue;
            }
            entries_.splice(entries_.begin(), entries_, entry); // most recently used first
            CopyOut(entry->folder, found);
            return count;
        }
        return 0;
    }

    bool FindSeen(const fs::path& root, const std::vector<std::string>& names, std::size_t upTo,
                  const struct stat& folderSeen, ResolvedFolder& found) {
        std::lock_guard lock(mutex_);
        KeyOf(root, names, upTo, key_);
        const auto it = byKey_.find(key_);
        if (it == byKey_.end()) return false;
        const ResolvedFolder& folder = it->second->folder;
        if (!folder.inexact.empty() || folder.status.st_dev != folderSeen.st_dev ||
            folder.status.st_ino != folderSeen.st_ino)
            return false;
        entries_.splice(entries_.begin(), entries_, it->second); // most recently used first
        CopyOut(folder, found);
        found.status = folderSeen;
        return true;
    }

    void Remember(const fs::path& root, const std::vector<std::string>& names, std::size_t count,
                  const ResolvedFolder& folder) {
        for (const InexactMatch& match : folder.inexact)
            if (!Settled(match.status)) return;
        Remembered entry;
        entry.key = KeyOf(root, names, count);
        entry.folder = folder;
        entry.folder.held.reset(); // a folder found on the way there may be another one's
        std::string on = root.native();
        for (const std::string& name : folder.components) {
            on = JoinHostPath(on, name);
            entry.way.push_back(on);
        }
        for (const InexactMatch& match : folder.inexact)
            entry.variants.push_back(VariantKey(match.folder, match.name));

        std::lock_guard lock(mutex_);
        ++generation_;
        if (const auto it = byKey_.find(entry.key); it != byKey_.end()) Drop(it->second);
        entries_.push_front(std::move(entry));
        const auto front = entries_.begin();
        byKey_.emplace(front->key, front);
        for (const std::string& way : front->way)
            ++way_[way];
        for (const std::string& variant : front->variants)
            ++variants_[variant];
        if (entries_.size() > kMaxFolders) Drop(std::prev(entries_.end()));
        anyVariant_.store(!variants_.empty(), std::memory_order_release);
    }

    void ForgetThrough(const std::string& entry) {
        std::lock_guard lock(mutex_);
        if (way_.count(entry)) Clear();
    }

    void ForgetOutdoneBy(const std::string& entry) {
        // Asked for every name made: with no match in another case remembered (the rule), the
        // answer needs no lock.
        if (!anyVariant_.load(std::memory_order_acquire)) return;
        std::lock_guard lock(mutex_);
        if (variants_.empty()) return;
        const fs::path path(entry);
        if (variants_.count(VariantKey(path.parent_path().native(), path.filename().string())))
            Clear();
    }

private:
    using Iterator = std::list<Remembered>::iterator;

    // Call with the mutex held: one stat for the folder, one for each folder of a match in
    // another case. The folder's fresh status goes back to the caller. While its path was seen
    // to lead to it just before, the folder is asked through the descriptor held on it; else
    // through its path, and then held from now on.
    bool StillValid(ResolvedFolder& folder) {
        const auto at = std::chrono::steady_clock::now();
        struct stat now;
        // A folder removed meanwhile has no link left: its path is looked at again.
        const bool held =
            folder.HeldTrusted(at) && ::fstat(folder.held->fd, &now) == 0 && now.st_nlink > 0;
        if (!held && ::stat(folder.host.c_str(), &now) != 0) return false;
        if (!S_ISDIR(now.st_mode) || now.st_dev != folder.status.st_dev ||
            now.st_ino != folder.status.st_ino)
            return false;
        for (const InexactMatch& match : folder.inexact) {
            struct stat there;
            if (::stat(match.folder.c_str(), &there) != 0 || !Unchanged(match.status, there))
                return false;
        }
        folder.status = now;
        if (!held) {
            folder.pathSeenAt = at;
            if (!folder.held) Hold(folder);
        }
        return true;
    }

    // Opens a descriptor on the folder, when it is still the one its status names.
    void Hold(ResolvedFolder& folder) {
        const int fd = ::open(folder.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st;
        if (::fstat(fd, &st) != 0 || st.st_dev != folder.status.st_dev ||
            st.st_ino != folder.status.st_ino) {
            ::close(fd);
            return;
        }
        folder.held = std::make_shared<const HeldFolder>(fd);
        ++generation_;
        if (++held_ <= kMaxHeld) return;
        // The least recently used folder held lets go (its open unnamed files keep it).
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->folder.held && &it->folder != &folder) {
                it->folder.held.reset();
                --held_;
                return;
            }
        }
    }

    void Drop(Iterator entry) {
        ++generation_;
        if (entry->folder.held) --held_;
        for (const std::string& way : entry->way)
            if (--way_[way] == 0) way_.erase(way);
        for (const std::string& variant : entry->variants)
            if (--variants_[variant] == 0) variants_.erase(variant);
        anyVariant_.store(!variants_.empty(), std::memory_order_release);
        byKey_.erase(entry->key);
        entries_.erase(entry);
    }

    void Clear() {
        ++generation_;
        held_ = 0;
        entries_.clear();
        byKey_.clear();
        way_.clear();
        variants_.clear();
        anyVariant_.store(false, std::memory_order_release);
    }

    std::mutex mutex_;
    std::list<Remembered> entries_;
    std::unordered_map<std::string, Iterator> byKey_;
    std::unordered_map<std::string, int> way_;
    std::unordered_map<std::string, int> variants_;
    std::atomic<bool> anyVariant_{false}; // !variants_.empty(), set under mutex_
    std::size_t held_ = 0;                // entries with a folder held open
    std::string key_; // under mutex_: the key looked up, its buffer kept for the next

public:
    std::atomic<std::uint64_t> generation_{0}; // see ResolvedFoldersGeneration
};

FolderMemory& Memory() {
    static FolderMemory memory;
    return memory;
}

} // namespace

HeldFolder::~HeldFolder() {
    if (fd >= 0) ::close(fd);
}

void AppendHostName(std::string& path, const std::string& name) {
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
}

std::string JoinHostPath(const std::string& folder, const std::string& name) {
    std::string joined;
    joined.reserve(folder.size() + 1 + name.size());
    joined = folder;
    AppendHostName(joined, name);
    return joined;
}

std::size_t FindResolvedFolder(const fs::path& root, const std::vector<std::string>& names,
                               std::size_t upTo, ResolvedFolder& found) {
    return upTo == 0 ? 0 : Memory().Find(root, names, upTo, found);
}

bool FindResolvedFolderSeen(const fs::path& root, const std::vector<std::string>& names,
                            std::size_t upTo, const struct stat& folderSeen,
                            ResolvedFolder& found) {
    return upTo > 0 && Memory().FindSeen(root, names, upTo, folderSeen, found);
}

void RememberResolvedFolder(const fs::path& root, const std::vector<std::string>& names,
                            std::size_t count, const ResolvedFolder& folder) {
    if (count > 0) Memory().Remember(root, names, count, folder);
}

std::uint64_t ResolvedFoldersGeneration() {
    return Memory().generation_.load();
}

void ForgetFoldersThrough(const std::string& entry) {
    Memory().ForgetThrough(entry);
}

void ForgetFoldersOutdoneBy(const std::string& entry) {
    Memory().ForgetOutdoneBy(entry);
}

} // namespace cp
