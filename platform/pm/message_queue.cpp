// Anchor blocks, message queues and the flow of messages between threads.
#include "desktop.h"
#include "input_recorder.h"
#include "pm_internal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace pm {

namespace {

thread_local Queue* tlsQueue = nullptr;

// A thread that ends without destroying its queue would look busy forever and stall every
// waiting sender and the script player; its queue goes with it.
thread_local bool tlsAwaitingQueue = false; // an anchor block, and no queue created yet

// The thread's first queue came, or the thread gave up its anchor block or ended without one.
void QueueNoLongerAwaited() {
    if (!tlsAwaitingQueue) return;
    tlsAwaitingQueue = false;
    std::lock_guard lock(State().mutex);
    --State().threadsAwaitingQueue;
    State().idleCv.notify_all();
}

struct QueueReaper {
    ~QueueReaper() {
        if (tlsQueue) WinDestroyMsgQueue(tlsQueue->hmq);
        QueueNoLongerAwaited();
    }
};
thread_local QueueReaper tlsReaper;
thread_local HAB tlsHab = 0;
thread_local ULONG tlsLastError = 0;
std::atomic<ULONG> nextHab{1};

ULONG NowMs() {
    using namespace std::chrono;
    return static_cast<ULONG>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool Matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
    if (filter && m.hwnd != filter) return false;
    if (first == 0 && last == 0) return true;
    if (first <= last) return m.msg >= first && m.msg <= last;
    return m.msg >= first || m.msg <= last; // a wrapped range excludes the middle
}

// This thread's queue has just begun to wait. The one who waits for idleness (the script
// player) wants all threads idle at once, so it is woken only when this was the last of them:
// a thread that waits for a reply to a message it sent, or while others are busy, woke it for
// nothing, several times for every message sent across threads. It looks again every few
// milliseconds anyway.
void NoteQueueWaiting(PmState& st) {
    if (AllIdleLocked()) st.idleCv.notify_all();
}

// Runs one sent message on this thread and answers its sender.
void HandleSent(Queue* q, SentMessage* sm, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    ++q->inSend;
    MRESULT r = CallProc(sm->hwnd, sm->msg, sm->mp1, sm->mp2);
    --q->inSend;
    lock.lock();
    sm->result = r;
    sm->done = true;
    // The sender is busy again from this moment, not from when it wakes: otherwise every thread
    // can look idle in between and the script player acts before the sender has resumed.
    if (sm->sender) sm->sender->waiting = false;
    sm->wake->notify_all();
}

} // namespace

PmState& State() {
    static PmState* state = new PmState; // outlives every thread that still sends at exit
    return *state;
}

Queue* CurrentQueue() {
    return tlsQueue;
}

void SetLastError(ULONG code) {
    tlsLastError = MAKEERRORID(SEVERITY_ERROR, code);
}

bool HasPendingLocked(const Queue* q) {
    if (!q->sent.empty() || !q->posted.empty()) return true;
    auto& st = State();
    for (HWND h : st.topLevels) {
        Window* w = FindLocked(h);
        if (w && w->queue == q && w->needsPaint && (w->style & WS_VISIBLE)) return true;
    }
    return false;
}

MRESULT CallProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_TIMER) State().messagesHandled.fetch_add(1, std::memory_order_relaxed);
    if (msg == WmDestroyOnOwner) return MRFROMLONG(WinDestroyWindow(hwnd));
    PFNWP proc = nullptr;
    {
        std::lock_guard lock(State().mutex);
        Window* w = FindLocked(hwnd);
        if (!w) return nullptr;
        proc = w->proc;
    }
    return proc ? proc(hwnd, msg, mp1, mp2) : nullptr;
}

// The first thread ends the process when another thread asked for it (DosExit on a worker), here
// where it waits for messages: never in the middle of painting.
void EndProcessIfAsked(Queue* q, std::unique_lock<std::mutex>& lock) {
    if (!q || !q->firstThread || State().exitCode < 0) return;
    const int code = static_cast<int>(State().exitCode);
    lock.unlock();
    StopDisplay();
    std::fflush(nullptr);
    std::exit(code);
}

bool ReceiveOne(Queue* q, QMSG* out, bool wait, HWND filter, ULONG first, ULONG last, bool remove,
                HWND modal) {
    auto& st = State();
    std::unique_lock lock(st.mutex);
    for (;;) {
        EndProcessIfAsked(q, lock);
        if (modal) {
            Window* w = FindLocked(modal);
            if (!w || w->dismissed) {
                out->msg = WM_NULL;
                return false;
            }
        }
        if (!q->sent.empty()) {
            SentMessage* sm = q->sent.front();
            q->sent.pop_front();
            HandleSent(q, sm, lock);
            continue;
        }
        auto it = std::find_if(q->posted.begin(), q->posted.end(),
                               [&](const QMSG& m) { return Matches(m, filter, first, last); });
        if (it != q->posted.end()) {
            *out = *it;
            if (remove) q->posted.erase(it);
            if (out->reserved & QmsgMouseInput) {
                if (remove) RetargetPressLocked(q, *out);
                out->reserved &= ~QmsgMouseInput;
            }
            if (out->reserved & QmsgKeyboardInput) {
                Window* f = FindLocked(st.focus);
                if (f && f->queue == q && UsableLocked(f)) out->hwnd = st.focus;
                if (remove && (out->reserved & QmsgFromPerson)) RecordKeyInputLocked(*out);
                out->reserved = 0;
            }
            if (out->reserved & QmsgRecordClick) {
                if (remove) RecordClickLocked(out->hwnd);
                out->reserved = 0;
            }
            return true;
        }
        bool paint = false;
        for (HWND h : st.topLevels) {
            Window* w = FindLocked(h);
            if (w && w->queue == q && w->needsPaint && (w->style & WS_VISIBLE)) paint = true;
        }
        if (paint) {
            lock.unlock();
            PaintPending(q);
            lock.lock();
            continue;
        }
        if (!wait) return false;
        q->waiting = true;
        NoteQueueWaiting(st);
        if (st.activeNotePending) WakeDisplay(); // a new window may now be ready to note
        q->cv.wait(lock);
        q->waiting = false;
    }
}

} // namespace pm

using namespace pm;

HAB WinInitialize(ULONG) {
    if (!tlsHab) {
        tlsHab = nextHab++;
        // A thread on its way to its first queue is not idle: it is about to show something.
        if (!tlsQueue && !tlsAwaitingQueue) {
            (void)&tlsReaper; // so that a thread ending here still settles the count
            tlsAwaitingQueue = true;
            std::lock_guard lock(State().mutex);
            ++State().threadsAwaitingQueue;
        }
    }
    return tlsHab;
}

BOOL WinTerminate(HAB hab) {
    if (hab != tlsHab || !hab) return FALSE;
    tlsHab = 0;
    QueueNoLongerAwaited();
    return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
    if (!hab || hab != tlsHab) {
        SetLastError(PMERR_NOT_IN_A_PM_SESSION);
        return 0;
    }
    if (tlsQueue) {
        SetLastError(PMERR_MSG_QUEUE_ALREADY_EXISTS);
        return 0;
    }
    static bool classesRegistered = [] {
        RegisterSystemClasses();
        return true;
    }();
    (void)classesRegistered;
    auto& st = State();
    auto* q = new Queue;
    q->hab = hab;
    q->thread = std::this_thread::get_id();
    q->firstThread = gettid() == getpid();
    {
        std::lock_guard lock(st.mutex);
        q->hmq = st.nextHandle++;
        st.queues.push_back(q);
        tlsQueue = q;
    }
    (void)&tlsReaper; // constructs the reaper for this thread
    QueueNoLongerAwaited();
    StartDesktopOnce();
    return q->hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    Queue* q = tlsQueue;
    if (!q || q->hmq != hmq) {
        SetLastError(PMERR_INVALID_HMQ);
        return FALSE;
    }
    // The thread's windows go with its queue.
    std::vector<HWND> own;
    {
        std::lock_guard lock(State().mutex);
        for (HWND h : State().topLevels) {
            Window* w = FindLocked(h);
            if (w && w->queue == q) own.push_back(h);
        }
        for (auto& [h, w] : State().windows)
            if (w->queue == q && w->parent == HWND_OBJECT) own.push_back(h);
    }
    for (HWND h : own)
        WinDestroyWindow(h);
    auto& st = State();
    std::unique_lock lock(st.mutex);
    for (SentMessage* sm : q->sent) {
        sm->done = true;
        sm->result = nullptr;
        sm->wake->notify_all();
    }
    q->sent.clear();
    st.queues.erase(std::find(st.queues.begin(), st.queues.end(), q));
    tlsQueue = nullptr;
    delete q;
    st.idleCv.notify_all();
    bool last = std::none_of(st.queues.begin(), st.queues.end(),
                             [](const Queue* other) { return !other->internal; });
    if (last) {
        lock.unlock();
        StopDisplay(); // the application has left the PM: the desktop goes while all is alive
    }
    return TRUE;
}

ERRORID WinGetLastError(HAB) {
    ERRORID e = tlsLastError;
    tlsLastError = 0;
    return e;
}

HAB WinQueryAnchorBlock(HWND hwnd) {
    std::lock_guard lock(State().mutex);
    Window* w = FindLocked(hwnd);
    return w && w->queue ? w->queue->hab : 0;
}

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
    Queue* q = tlsQueue;
    if (!q) {
        SetLastError(PMERR_NO_MSG_QUEUE);
        return FALSE;
    }
    ReceiveOne(q, pqmsg, true, hwndFilter, first, last, true);
    return pqmsg->msg != WM_QUIT;
}

BOOL WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
    Queue* q = tlsQueue;
    if (!q) {
        SetLastError(PMERR_NO_MSG_QUEUE);
        return FALSE;
    }
    return ReceiveOne(q, pqmsg, false, hwndFilter, first, last, (fl & PM_REMOVE) != 0);
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
    if (!pqmsg->hwnd) return nullptr;
    return CallProc(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    Queue* q = nullptr;
    if (!hwnd) {
        q = tlsQueue;
    } else {
        Window* w = FindLocked(hwnd);
        q = w ? w->queue : nullptr;
    }
    if (!q) {
        SetLastError(hwnd ? PMERR_INVALID_HWND : PMERR_NO_MSG_QUEUE);
        return FALSE;
    }
    QMSG m{hwnd, msg, mp1, mp2, NowMs(), {0, 0}, 0};
    q->posted.push_back(m);
    q->cv.notify_all();
    return TRUE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    for (Queue* q : st.queues) {
        if (q->hmq != hmq) continue;
        q->posted.push_back(QMSG{0, msg, mp1, mp2, NowMs(), {0, 0}, 0});
        q->cv.notify_all();
        return TRUE;
    }
    SetLastError(PMERR_INVALID_HMQ);
    return FALSE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto& st = State();
    std::unique_lock lock(st.mutex);
    Window* w = FindLocked(hwnd);
    if (!w) {
        SetLastError(PMERR_INVALID_HWND);
        return nullptr;
    }
    Queue* target = w->queue;
    Queue* self = tlsQueue;
    if (target == self || !target) {
        lock.unlock();
        return CallProc(hwnd, msg, mp1, mp2);
    }
    std::condition_variable ownWake; // for a thread without a queue
    SentMessage sm{hwnd, msg, mp1, mp2, nullptr, false, self, self ? &self->cv : &ownWake};
    target->sent.push_back(&sm);
    target->cv.notify_all();
    // While waiting, serve what other threads send to this thread's windows.
    while (!sm.done) {
        EndProcessIfAsked(self, lock);
        if (self && !self->sent.empty()) {
            SentMessage* other = self->sent.front();
            self->sent.pop_front();
            HandleSent(self, other, lock);
            continue;
        }
        if (self) {
            self->waiting = true;
            NoteQueueWaiting(st);
            self->cv.wait(lock);
            self->waiting = false;
        } else {
            // A thread without a queue can only wait; it has nothing to serve.
            ownWake.wait(lock);
        }
    }
    return sm.result;
}

BOOL WinInSendMsg(HAB) {
    return tlsQueue && tlsQueue->inSend > 0;
}

bool pm::TakeOverProcessExit(std::uint32_t code) {
    auto& st = State();
    std::lock_guard lock(st.mutex);
    for (Queue* q : st.queues) {
        if (!q->firstThread) continue;
        if (st.exitCode < 0) st.exitCode = static_cast<long>(code);
        q->cv.notify_all();
        return true;
    }
    return false;
}
