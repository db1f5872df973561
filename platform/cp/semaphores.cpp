// Mutex semaphores. A named one ("\SEM32\...") is shared by every process of the machine, as on
// OS/2: besides the in-process mutex it holds an exclusive lock on a file of the machine folder,
// which the kernel lets go of when the process ends in any way, so that a killed program never
// leaves the machine locked.
#include "machine_config.h"
#include "os2_process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

struct MutexSem {
    std::string name; // upper-case, empty for a private semaphore
    int lockFd = -1;  // the machine-wide lock file of a named semaphore
    pid_t owner = 0;  // the owning thread (its system id), 0 while free
    ULONG depth = 0;  // requests by the owner not yet released
    ULONG opens = 1;
};

struct SemTable {
    std::mutex mutex;
    std::condition_variable released;
    std::map<HMTX, std::shared_ptr<MutexSem>> sems;
    HMTX next = 1;
};

SemTable& Table() {
    static SemTable table;
    return table;
}

constexpr char kSemPrefix[] = "\\SEM32\\";

bool ValidName(const std::string& name) {
    if (name.size() <= sizeof kSemPrefix - 1) return false;
    for (std::size_t i = 0; i < sizeof kSemPrefix - 1; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != kSemPrefix[i]) return false;
    for (char c : name.substr(sizeof kSemPrefix - 1))
        if (c == '/' || c == '\0') return false;
    return true;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The lock file's host path: one file per name in the machine folder's "locks" folder.
std::string LockFilePath(const std::string& upperName) {
    std::string file;
    for (char c : upperName.substr(sizeof kSemPrefix - 1))
        file += (c == '\\') ? '_' : c;
    const auto folder = machine::CurrentMachine().folder / "locks";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return (folder / (file + ".lock")).string();
}

std::shared_ptr<MutexSem> Find(HMTX hmtx) {
    auto it = Table().sems.find(hmtx);
    return it == Table().sems.end() ? nullptr : it->second;
}

} // namespace

APIRET DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL32 fState) {
    (void)flAttr;
    if (!phmtx) return ERROR_INVALID_PARAMETER;
    auto sem = std::make_shared<MutexSem>();
    if (pszName) {
        if (!ValidName(pszName)) return ERROR_INVALID_NAME;
        sem->name = Upper(pszName);
    }
    std::lock_guard lock(Table().mutex);
    for (const auto& [handle, other] : Table().sems)
        if (!sem->name.empty() && other->name == sem->name) return ERROR_DUPLICATE_NAME;
    if (!sem->name.empty()) {
        sem->lockFd = ::open(LockFilePath(sem->name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (sem->lockFd < 0) return ERROR_TOO_MANY_SEMAPHORES;
    }
    if (fState) {
        if (sem->lockFd >= 0 && ::flock(sem->lockFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(sem->lockFd);
            return ERROR_SEM_BUSY;
        }
        sem->owner = gettid();
        sem->depth = 1;
    }
    const HMTX handle = Table().next++;
    Table().sems[handle] = std::move(sem);
    *phmtx = handle;
    return NO_ERROR;
}

APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout) {
    auto& table = Table();
    std::unique_lock lock(table.mutex);
    auto sem = Find(hmtx);
    if (!sem) return ERROR_INVALID_HANDLE;
    const pid_t self = gettid();
    if (sem->owner == self) {
        ++sem->depth;
        return NO_ERROR;
    }
    const bool forever = ulTimeout == SEM_INDEFINITE_WAIT;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ulTimeout);
    auto free = [&] { return sem->owner == 0; };
    for (;;) {
        if (forever)
            table.released.wait(lock, free);
        else if (!table.released.wait_until(lock, until, free))
            return ERROR_TIMEOUT;
        // Free in this process; another process may still hold the machine-wide lock. It is
        // only tried, so the table is never locked while another process is waited for.
        if (sem->lockFd < 0 || ::flock(sem->lockFd, LOCK_EX | LOCK_NB) == 0) break;
        if (!forever && std::chrono::steady_clock::now() >= until) return ERROR_TIMEOUT;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock.lock();
    }
    sem->owner = self;
    sem->depth = 1;
    return NO_ERROR;
}

APIRET DosReleaseMutexSem(HMTX hmtx) {
    std::lock_guard lock(Table().mutex);
    auto sem = Find(hmtx);
    if (!sem) return ERROR_INVALID_HANDLE;
    if (sem->owner != gettid()) return ERROR_NOT_OWNER;
    if (--sem->depth == 0) {
        sem->owner = 0;
        if (sem->lockFd >= 0) ::flock(sem->lockFd, LOCK_UN);
        Table().released.notify_all();
    }
    return NO_ERROR;
}

APIRET DosCloseMutexSem(HMTX hmtx) {
    std::lock_guard lock(Table().mutex);
    auto sem = Find(hmtx);
    if (!sem) return ERROR_INVALID_HANDLE;
    if (sem->owner != 0) return ERROR_SEM_BUSY;
    if (--sem->opens == 0) {
        if (sem->lockFd >= 0) ::close(sem->lockFd);
        Table().sems.erase(hmtx);
    }
    return NO_ERROR;
}
