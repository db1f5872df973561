#include "threads.h"

#include <atomic>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace cp {

namespace {

// OS/2 commits a thread's stack page by page as it grows, so 32 KiB there goes a long way.
// Linux commits a fixed size up front, and glibc, libcurl and the sanitizers need far more than
// such a request: small requests are raised to this floor (only address space, not memory).
constexpr std::size_t kStackFloor = 8u << 20;

// Thrown by DosExit(EXIT_THREAD) on one of our threads and caught where the thread started,
// so that destructors run on the way out.
struct ThreadExit {};

struct ThreadRecord {
    PFNTHREAD entry = nullptr;
    ULONG param = 0;
    bool started = false; // false while created suspended
    bool ended = false;
};

struct ThreadTable {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<TID, ThreadRecord> threads;
    TID nextTid = 2;
};

// Never destroyed: a detached thread may still be leaving while the process ends.
ThreadTable& Table() {
    static ThreadTable* table = new ThreadTable;
    return *table;
}

thread_local TID ownTid = 1;

void* ThreadMain(void* arg) {
    TID tid = TID(reinterpret_cast<std::uintptr_t>(arg));
    auto& table = Table();
    PFNTHREAD entry;
    ULONG param;
    {
        std::unique_lock lock(table.mutex);
        table.changed.wait(lock, [&] { return table.threads[tid].started; });
        entry = table.threads[tid].entry;
        param = table.threads[tid].param;
    }
    ownTid = tid;
    try {
        entry(param);
    } catch (const ThreadExit&) {
    }
    // Notified under the lock: a waiter may return and the process end right after.
    std::lock_guard lock(table.mutex);
    table.threads[tid].ended = true;
    table.changed.notify_all();
    return nullptr;
}

} // namespace

std::size_t EffectiveStackSize(ULONG cbStack) {
    return cbStack < kStackFloor ? kStackFloor : std::size_t(cbStack);
}

TID CurrentTid() {
    return ownTid;
}

} // namespace cp

APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG cbStack) {
    if (ptid == nullptr || pfn == nullptr) return ERROR_INVALID_PARAMETER;
    if ((flag & ~ULONG(CREATE_SUSPENDED | STACK_COMMITTED)) != 0) return ERROR_INVALID_PARAMETER;
    auto& table = cp::Table();
    TID tid;
    {
        std::lock_guard lock(table.mutex);
        tid = table.nextTid++;
        table.threads[tid] = cp::ThreadRecord{pfn, param, (flag & CREATE_SUSPENDED) == 0, false};
    }
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, cp::EffectiveStackSize(cbStack));
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, &cp::ThreadMain,
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(tid)));
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::lock_guard lock(table.mutex);
        table.threads.erase(tid);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    *ptid = tid;
    return NO_ERROR;
}

APIRET DosResumeThread(TID tid) {
    auto& table = cp::Table();
    std::lock_guard lock(table.mutex);
    auto it = table.threads.find(tid);
    if (it == table.threads.end()) return ERROR_INVALID_THREADID;
    it->second.started = true;
    table.changed.notify_all();
    return NO_ERROR;
}

APIRET DosWaitThread(PTID ptid, ULONG option) {
    if (ptid == nullptr) return ERROR_INVALID_PARAMETER;
    if (option != DCWW_WAIT && option != DCWW_NOWAIT) return ERROR_INVALID_PARAMETER;
    auto& table = cp::Table();
    std::unique_lock lock(table.mutex);
    TID wanted = *ptid;
    TID self = cp::CurrentTid();
    // An ended thread stays in the table until someone has waited for it, so that a wait that
    // comes after the end still succeeds.
    auto findEnded = [&]() -> TID {
        if (wanted != 0) {
            auto it = table.threads.find(wanted);
            return (it != table.threads.end() && it->second.ended) ? wanted : 0;
        }
        for (auto& [tid, record] : table.threads)
            if (record.ended) return tid;
        return 0;
    };
    auto anyOther = [&] {
        for (auto& [tid, record] : table.threads)
            if (tid != self) return true;
        return false;
    };
    if (wanted == self) return ERROR_INVALID_THREADID;
    if (wanted != 0 && table.threads.count(wanted) == 0) return ERROR_INVALID_THREADID;
    if (wanted == 0 && !anyOther()) return ERROR_INVALID_THREADID;
    TID ended = findEnded();
    if (ended == 0) {
        if (option == DCWW_NOWAIT) return ERROR_THREAD_NOT_TERMINATED;
        table.changed.wait(lock, [&] { return (ended = findEnded()) != 0; });
    }
    table.threads.erase(ended);
    *ptid = ended;
    return NO_ERROR;
}

APIRET DosSleep(ULONG msec) {
    if (msec == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(msec));
    return NO_ERROR;
}

namespace {
std::atomic<void (*)()> gBeforeProcessExit{nullptr};
std::atomic<bool (*)(ULONG)> gProcessExitHandOff{nullptr};

// How long a thread that ends the process waits for the first thread to take the exit over.
constexpr auto kHandOffWait = std::chrono::seconds(10);
} // namespace

void cp::SetBeforeProcessExit(void (*hook)()) {
    gBeforeProcessExit = hook;
}
void cp::SetProcessExitHandOff(bool (*handOff)(ULONG)) {
    gProcessExitHandOff = handOff;
}
bool cp::IsFirstThread() {
    return gettid() == getpid();
}

void DosExit(ULONG action, ULONG result) {
    if (action == EXIT_THREAD) {
        if (cp::CurrentTid() != 1) throw cp::ThreadExit{};
        // A thread the platform started by other means ends alone; the first thread leaving
        // ends the process, as on OS/2.
        if (!cp::IsFirstThread()) pthread_exit(nullptr);
    }
    if (!cp::IsFirstThread()) {
        // The process ends from its first thread, never under a thread that is painting or
        // tearing down the display: this thread asks for the end and waits for it.
        auto handOff = gProcessExitHandOff.load();
        if (handOff && handOff(result)) {
            std::this_thread::sleep_for(kHandOffWait);
            // The first thread never came back to its messages: end without running any
            // destructors under it.
            std::fflush(nullptr);
            std::_Exit(int(result));
        }
    }
    if (auto hook = gBeforeProcessExit.exchange(nullptr)) hook();
    std::fflush(nullptr);
    std::exit(int(result));
}
