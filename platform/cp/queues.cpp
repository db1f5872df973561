/*
 * Emulates OS/2 queues, and the memory DosAllocMem hands out, inside this one process. A single
 * registry under one mutex maps handles and normalized names to shared Queue objects; writers
 * place elements in the queue's order and wake readers, who wait on the queue's condition variable
 * with that same mutex. Closing marks the queue closed, wakes its waiting readers, drops it from
 * both maps and frees unread elements written through WriteSystemQueueElement. Allocated blocks
 * are kept in a separate set, so DosFreeMem refuses pointers it did not hand out.
 */
#include "queues.h"
#include "ascii_case.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace {

// ---- Element memory: what DosAllocMem hands out, so that DosFreeMem can refuse strangers.

// The registries below are never destroyed: a session thread may still end (and write its
// element) while the process runs its exit handlers.
std::mutex& MemoryMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::unordered_set<void*>& MemoryBlocks() {
    static auto* blocks = new std::unordered_set<void*>;
    return *blocks;
}

// ---- Queues

std::string QueueKey(const std::string& name) {
    // Slashes become backslashes and letters upper case, so "/queues/abc" and "\QUEUES\ABC" give
    // one key.
    std::string key;
    for (char c : name)
        key.push_back(c == '/' ? '\\' : cp::AsciiUpper(c));
    return key;
}

struct Element {
    PID pid = 0;
    ULONG request = 0;
    ULONG cbData = 0;
    PVOID data = nullptr;
    BYTE priority = 0;
    bool systemMemory = false; // allocated by us; freed if nobody reads it
};

struct Queue {
    std::string key;
    // QUE_FIFO, QUE_LIFO or QUE_PRIORITY, fixed when the queue is created.
    ULONG order = QUE_FIFO;
    std::deque<Element> elements;
    bool closed = false;
    // Waited on with the registry mutex, which every writer holds while it appends and notifies.
    std::condition_variable arrived;
};

struct QueueRegistry {
    std::mutex mutex;
    // Shared ownership lets a reader woken by DosCloseQueue still use the Queue after it has left
    // this map.
    std::map<HQUEUE, std::shared_ptr<Queue>> byHandle;
    std::map<std::string, HQUEUE> byName;
    // Handles start at 1 and are never reused, so 0 is never a valid handle.
    HQUEUE nextHandle = 1;

    std::shared_ptr<Queue> Find(HQUEUE hq) {
        auto it = byHandle.find(hq);
        return it == byHandle.end() ? nullptr : it->second;
    }
};

QueueRegistry& Registry() {
    static auto* registry = new QueueRegistry;
    return *registry;
}

PID OwnPid() {
    return PID(getpid());
}

APIRET Append(const std::shared_ptr<Queue>& q, Element element) {
    if (element.priority > 15) return ERROR_QUE_INVALID_PRIORITY;
    // Priority order keeps the highest priority first and FIFO order among equals.
    if (q->order == QUE_PRIORITY) {
        auto it = q->elements.begin();
        // Stepping past every element of equal or higher priority puts the new one behind its
        // equals: adding 5 to [7, 5, 5, 2] gives [7, 5, 5, 5, 2].
        while (it != q->elements.end() && it->priority >= element.priority)
            ++it;
        q->elements.insert(it, element);
    } else if (q->order == QUE_LIFO) {
        // Readers always take the front, so the newest element comes out first.
        q->elements.push_front(element);
    } else {
        q->elements.push_back(element);
    }
    q->arrived.notify_all();
    return NO_ERROR;
}

// Data not marked as system memory is dropped with its element and not freed.
void FreeSystemMemory(std::deque<Element>& elements) {
    for (auto& e : elements)
        if (e.systemMemory) DosFreeMem(e.data);
    elements.clear();
}

} // namespace

APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag) {
    (void)flag;
    // The flags are not looked at; blocks come from calloc and so start zeroed, and a zero size is
    // refused.
    if (ppb == nullptr || cb == 0) return ERROR_INVALID_PARAMETER;
    void* block = std::calloc(1, cb);
    if (block == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    std::lock_guard lock(MemoryMutex());
    MemoryBlocks().insert(block);
    *ppb = block;
    return NO_ERROR;
}

APIRET DosFreeMem(PVOID pb) {
    {
        std::lock_guard lock(MemoryMutex());
        // Null, a foreign pointer or one already freed is refused here without reaching free; the
        // lock is released before free runs.
        if (MemoryBlocks().erase(pb) == 0) return ERROR_INVALID_ADDRESS;
    }
    std::free(pb);
    return NO_ERROR;
}

APIRET DosCreateQueue(PHQUEUE phq, ULONG priority, PCSZ pszName) {
    if (phq == nullptr || pszName == nullptr) return ERROR_INVALID_PARAMETER;
    std::string key = QueueKey(pszName);
    if (key.rfind("\\QUEUES\\", 0) != 0 || key.size() == 8) return ERROR_QUE_INVALID_NAME;
    // The low two bits choose the order; bit 2 may be set and is ignored, while any higher bit or
    // an order above QUE_PRIORITY fails.
    ULONG order = priority & 3;
    if (order > QUE_PRIORITY || (priority & ~ULONG(7)) != 0) return ERROR_QUE_INVALID_PRIORITY;

    auto& reg = Registry();
    std::lock_guard lock(reg.mutex);
    // Keys are normalized, so names differing only in case or slash direction count as duplicates.
    if (reg.byName.count(key)) return ERROR_QUE_DUPLICATE;
    auto q = std::make_shared<Queue>();
    q->key = key;
    q->order = order;
    HQUEUE hq = reg.nextHandle++;
    reg.byHandle[hq] = q;
    reg.byName[key] = hq;
    *phq = hq;
    return NO_ERROR;
}

APIRET DosOpenQueue(PPID ppid, PHQUEUE phq, PCSZ pszName) {
    if (ppid == nullptr || phq == nullptr || pszName == nullptr) return ERROR_INVALID_PARAMETER;
    auto& reg = Registry();
    std::lock_guard lock(reg.mutex);
    auto it = reg.byName.find(QueueKey(pszName));
    if (it == reg.byName.end()) return ERROR_QUE_NAME_NOT_EXIST;
    *phq = it->second;
    *ppid = OwnPid();
    return NO_ERROR;
}

APIRET DosWriteQueue(HQUEUE hq, ULONG request, ULONG cbData, PVOID pbData, ULONG priority) {
    auto& reg = Registry();
    std::lock_guard lock(reg.mutex);
    auto q = reg.Find(hq);
    if (!q) return ERROR_QUE_INVALID_HANDLE;
    if (priority > 15) return ERROR_QUE_INVALID_PRIORITY;
    // Caller data is marked as not ours, so closing the queue never frees it.
    return Append(q, Element{OwnPid(), request, cbData, pbData, BYTE(priority), false});
}

APIRET DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG element,
                    BOOL32 wait, PBYTE ppriority, HEV hsem) {
    (void)hsem; // no event semaphores: a no-wait read that finds nothing just says so
    if (pRequest == nullptr || pcbData == nullptr || ppbuf == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (wait != DCWW_WAIT && wait != DCWW_NOWAIT) return ERROR_INVALID_PARAMETER;
    // Element codes come from peeking, which we do not offer: only "the first" exists.
    if (element != 0) return ERROR_QUE_ELEMENT_NOT_EXIST;

    auto& reg = Registry();
    std::unique_lock lock(reg.mutex);
    auto q = reg.Find(hq);
    if (!q) return ERROR_QUE_INVALID_HANDLE;
    if (q->elements.empty()) {
        if (wait == DCWW_NOWAIT) return ERROR_QUE_EMPTY;
        // Waiting releases the registry mutex until an element arrives or the queue is closed.
        q->arrived.wait(lock, [&] { return q->closed || !q->elements.empty(); });
        if (q->elements.empty()) return ERROR_QUE_INVALID_HANDLE; // closed while waiting
    }
    // Once removed, the element's data is left to the reader; even system memory is no longer
    // freed by a later close.
    Element e = q->elements.front();
    q->elements.pop_front();
    pRequest->pid = e.pid;
    pRequest->ulData = e.request;
    *pcbData = e.cbData;
    *ppbuf = e.data;
    if (ppriority) *ppriority = e.priority;
    return NO_ERROR;
}

APIRET DosQueryQueue(HQUEUE hq, PULONG pcbEntries) {
    if (pcbEntries == nullptr) return ERROR_INVALID_PARAMETER;
    auto& reg = Registry();
    std::lock_guard lock(reg.mutex);
    auto q = reg.Find(hq);
    if (!q) return ERROR_QUE_INVALID_HANDLE;
    *pcbEntries = ULONG(q->elements.size());
    return NO_ERROR;
}

APIRET DosCloseQueue(HQUEUE hq) {
    // Unread elements are freed after the registry mutex is released, so DosFreeMem's mutex is
    // never taken while it is held.
    std::deque<Element> orphans;
    {
        auto& reg = Registry();
        std::lock_guard lock(reg.mutex);
        auto q = reg.Find(hq);
        if (!q) return ERROR_QUE_INVALID_HANDLE;
        q->closed = true;
        orphans.swap(q->elements);
        q->arrived.notify_all();
        reg.byName.erase(q->key);
        reg.byHandle.erase(hq);
    }
    FreeSystemMemory(orphans);
    return NO_ERROR;
}

namespace cp {

// Writes by queue name with priority 0 and marks the data as system memory, so a close that finds
// it unread frees it through DosFreeMem.
APIRET WriteSystemQueueElement(const std::string& queueName, PID pid, ULONG request, ULONG cbData,
                               PVOID data) {
    auto& reg = Registry();
    std::lock_guard lock(reg.mutex);
    auto it = reg.byName.find(QueueKey(queueName));
    if (it == reg.byName.end()) return ERROR_QUE_NAME_NOT_EXIST;
    // Find cannot come back empty here: byName and byHandle change together under the same mutex.
    return Append(reg.Find(it->second), Element{pid, request, cbData, data, 0, true});
}

bool QueueExists(const std::string& queueName) {
    auto& reg = Registry();
    std::lock_guard lock(reg.mutex);
    return reg.byName.count(QueueKey(queueName)) != 0;
}

} // namespace cp
