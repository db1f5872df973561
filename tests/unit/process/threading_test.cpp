/*
 * Checks thread calls together with queues: a reader blocked on an empty queue wakes when a thread
 * with a small sparse stack writes, DosExit ends a thread by unwinding it, and closing a queue
 * releases a blocked reader. The tests share the global sharedQueue, so each one creates it and
 * closes it, or has a thread close it, before the next test runs.
 */
#include "os2_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace {

HQUEUE sharedQueue = 0;
int elementData = 42;

// Uses far more stack than the 32 KiB asked for, as real work on such a thread does.
void WriterThread(ULONG request) {
    // volatile keeps the 256 KiB array and its writes, so the stack really grows far past 32 KiB.
    volatile char scratch[256 * 1024];
    std::memset(const_cast<char*>(scratch), 1, sizeof scratch);
    DosSleep(10); // let the reader block first (correct either way)
    // scratch[4096] is 1 after the memset, so request 6 arrives as 7.
    DosWriteQueue(sharedQueue, request + scratch[4096], sizeof elementData, &elementData, 0);
}

TEST(Threads, ReaderWaitsForAnElementWrittenByAThreadWithASmallStack) {
    ASSERT_EQ(DosCreateQueue(&sharedQueue, QUE_FIFO | QUE_CONVERT_ADDRESS, "\\QUEUES\\WAIT.QUE"),
              NO_ERROR);
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, WriterThread, 6, CREATE_READY | STACK_SPARSE, 32768), NO_ERROR);
    REQUESTDATA request{};
    ULONG length = 0;
    PVOID data = nullptr;
    BYTE priority = 0;
    ASSERT_EQ(DosReadQueue(sharedQueue, &request, &length, &data, 0, DCWW_WAIT, &priority, 0),
              NO_ERROR);
    EXPECT_EQ(request.ulData, 7u);
    EXPECT_EQ(data, &elementData);
    EXPECT_EQ(length, sizeof elementData);
    TID waited = tid;
    EXPECT_EQ(DosWaitThread(&waited, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(waited, tid);
    // A thread that was already waited for is gone, so a second wait names an invalid thread ID.
    EXPECT_EQ(DosWaitThread(&waited, DCWW_NOWAIT), ERROR_INVALID_THREADID);
    EXPECT_EQ(DosCloseQueue(sharedQueue), NO_ERROR);
}

std::atomic<int> unwound{0};
struct CountsUnwinding {
    ~CountsUnwinding() { ++unwound; }
};

void ExitingThread(ULONG) {
    CountsUnwinding guard;
    // The thread must end by unwinding, so guard's destructor runs once and unwound becomes 1; the
    // next line would add 100 if DosExit returned.
    DosExit(EXIT_THREAD, 0);
    unwound += 100; // never reached
}

TEST(Threads, ExitThreadEndsOnlyThatThreadAndUnwindsIt) {
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, ExitingThread, 0, CREATE_SUSPENDED, 32768), NO_ERROR);
    TID waited = tid;
    // The thread was created suspended, so it cannot have ended yet.
    EXPECT_EQ(DosWaitThread(&waited, DCWW_NOWAIT), ERROR_THREAD_NOT_TERMINATED);
    ASSERT_EQ(DosResumeThread(tid), NO_ERROR);
    EXPECT_EQ(DosWaitThread(&waited, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(unwound.load(), 1);
}

void CloseWhileWaiting(ULONG) {
    DosCloseQueue(sharedQueue);
}

TEST(Threads, ClosingAQueueReleasesItsWaitingReader) {
    ASSERT_EQ(DosCreateQueue(&sharedQueue, QUE_FIFO, "\\QUEUES\\CLOSED.QUE"), NO_ERROR);
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, CloseWhileWaiting, 0, 0, 32768), NO_ERROR);
    REQUESTDATA request{};
    ULONG length = 0;
    PVOID data = nullptr;
    EXPECT_EQ(DosReadQueue(sharedQueue, &request, &length, &data, 0, DCWW_WAIT, nullptr, 0),
              ERROR_QUE_INVALID_HANDLE);
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
}

} // namespace
