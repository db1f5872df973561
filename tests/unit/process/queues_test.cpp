/*
 * Exercises the queue calls through their return codes: names that clash, opening a queue by name,
 * the read order each queue type gives, and refusals for closed handles and for freeing memory
 * DosAllocMem did not hand out. A queue name stays taken until its queue is closed, so every test
 * closes what it creates, and QueueHandle does that on every exit path.
 */
#include "os2_process.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Closes the queue when a test ends, whatever it asserted.
struct QueueHandle {
    // Zero means no queue, so the destructor skips the close.
    HQUEUE hq = 0;
    ~QueueHandle() {
        if (hq) DosCloseQueue(hq);
    }
};

TEST(Queues, NamesAreProcessWideAndCollide) {
    QueueHandle first;
    ASSERT_EQ(DosCreateQueue(&first.hq, QUE_FIFO | QUE_CONVERT_ADDRESS, "\\QUEUES\\CHILD.QUE"),
              NO_ERROR);
    HQUEUE second = 0;
    // The three spellings differ only in letter case and slash direction, and each one must clash
    // with the open queue, so the name lookup ignores both differences.
    for (const char* name : {"\\QUEUES\\CHILD.QUE", "\\queues\\child.que", "/QUEUES/Child.Que"})
        EXPECT_EQ(DosCreateQueue(&second, QUE_FIFO, name), ERROR_QUE_DUPLICATE) << name;

    PID owner = 0;
    HQUEUE opened = 0;
    EXPECT_EQ(DosOpenQueue(&owner, &opened, "\\QUEUES\\CHILD.QUE"), NO_ERROR);
    // Opening by name hands back the creator's own handle, not a new one.
    EXPECT_EQ(opened, first.hq);

    // Closing frees the name.
    ASSERT_EQ(DosCloseQueue(first.hq), NO_ERROR);
    EXPECT_EQ(DosOpenQueue(&owner, &opened, "\\QUEUES\\CHILD.QUE"), ERROR_QUE_NAME_NOT_EXIST);
    // Recreating into first.hq lets QueueHandle close the new queue when the test ends; the old
    // handle was closed just above.
    ASSERT_EQ(DosCreateQueue(&first.hq, QUE_FIFO, "\\QUEUES\\CHILD.QUE"), NO_ERROR);
}

TEST(Queues, CreateRefusesBadNamesAndOrders) {
    const struct {
        const char* name;
        ULONG options;
        APIRET rc;
    } cases[] = {
        {"CHILD.QUE", QUE_FIFO, ERROR_QUE_INVALID_NAME},
        {"\\PIPES\\CHILD.QUE", QUE_FIFO, ERROR_QUE_INVALID_NAME},
        {"\\QUEUES\\", QUE_FIFO, ERROR_QUE_INVALID_NAME},
        {"\\QUEUES\\A", 3, ERROR_QUE_INVALID_PRIORITY},
        {"\\QUEUES\\A", 8, ERROR_QUE_INVALID_PRIORITY},
    };
    for (const auto& c : cases) {
        HQUEUE hq = 0;
        EXPECT_EQ(DosCreateQueue(&hq, c.options, c.name), c.rc) << c.name << " " << c.options;
    }
}

TEST(Queues, ReadOrderFollowsTheQueueType) {
    const struct {
        ULONG order;
        std::vector<ULONG> expected; // request codes as read
    } cases[] = {
        {QUE_FIFO, {1, 2, 3}},
        {QUE_LIFO, {3, 2, 1}},
        {QUE_PRIORITY, {2, 3, 1}}, // priorities 0, 9, 5: highest first
    };
    // Element i gets request code i+1 and priority priorities[i], so a priority queue reads code 2
    // (priority 9), then 3 (priority 5), then 1 (priority 0).
    const BYTE priorities[] = {0, 9, 5};
    for (const auto& c : cases) {
        // Every case reuses the name \QUEUES\ORDER, which works only because q closes its queue at
        // the end of each iteration.
        QueueHandle q;
        ASSERT_EQ(DosCreateQueue(&q.hq, c.order, "\\QUEUES\\ORDER"), NO_ERROR);
        // Static, so the written addresses stay valid and are the same in every case, which lets
        // the read loop compare pointers.
        static int payload[3];
        for (ULONG i = 0; i < 3; ++i)
            ASSERT_EQ(DosWriteQueue(q.hq, i + 1, sizeof(int), &payload[i], priorities[i]),
                      NO_ERROR);
        ULONG count = 0;
        EXPECT_EQ(DosQueryQueue(q.hq, &count), NO_ERROR);
        EXPECT_EQ(count, 3u);
        std::vector<ULONG> read;
        REQUESTDATA request{};
        ULONG cb = 0;
        PVOID data = nullptr;
        BYTE priority = 0;
        // Reads without waiting until the queue returns anything but NO_ERROR; the call after the
        // loop checks that the stop came from ERROR_QUE_EMPTY.
        while (DosReadQueue(q.hq, &request, &cb, &data, 0, DCWW_NOWAIT, &priority, 0) == NO_ERROR) {
            read.push_back(request.ulData);
            EXPECT_EQ(data, &payload[request.ulData - 1]); // the address travels, not a copy
            EXPECT_EQ(cb, sizeof(int));
        }
        EXPECT_EQ(read, c.expected) << "order " << c.order;
        EXPECT_EQ(DosReadQueue(q.hq, &request, &cb, &data, 0, DCWW_NOWAIT, &priority, 0),
                  ERROR_QUE_EMPTY);
    }
}

TEST(Queues, ClosedHandlesAndForeignMemoryAreRefused) {
    HQUEUE hq = 0;
    ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, "\\QUEUES\\GONE"), NO_ERROR);
    ASSERT_EQ(DosCloseQueue(hq), NO_ERROR);
    REQUESTDATA request{};
    ULONG cb = 0;
    PVOID data = nullptr;
    EXPECT_EQ(DosReadQueue(hq, &request, &cb, &data, 0, DCWW_NOWAIT, nullptr, 0),
              ERROR_QUE_INVALID_HANDLE);
    EXPECT_EQ(DosCloseQueue(hq), ERROR_QUE_INVALID_HANDLE);

    // DosFreeMem accepts only a block from DosAllocMem, and only once: a stack address and a
    // second free of the same block are both refused.
    int local = 0;
    EXPECT_EQ(DosFreeMem(&local), ERROR_INVALID_ADDRESS);
    PVOID block = nullptr;
    ASSERT_EQ(DosAllocMem(&block, 16, PAG_COMMIT | PAG_READ | PAG_WRITE), NO_ERROR);
    EXPECT_EQ(DosFreeMem(block), NO_ERROR);
    EXPECT_EQ(DosFreeMem(block), ERROR_INVALID_ADDRESS);
}

} // namespace
