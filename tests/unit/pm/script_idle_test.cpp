// The script player's idle wait: bounded, and naming the thread that kept it waiting.
#include "hang_guard.h"
#include "no_display.h"
#include "os2_pm.h"
#include "pm/pm_internal.h"
#include "pm/script_player.h"
#include "test_ids.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

TEST(ScriptIdle, WaitEndsAndNamesTheBusyThread) {
    kvtest::HangGuard guard("WaitEndsAndNamesTheBusyThread");
    // This thread plays the script: its own queue does not count.
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    {
        std::lock_guard lock(pm::State().mutex);
        pm::CurrentQueue()->internal = true;
    }
    std::promise<HWND> shown;
    std::promise<void> release;
    std::thread worker([&] {
        HAB h = WinInitialize(0);
        HMQ q = WinCreateMsgQueue(h, 0);
        HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, DLG_FORM, nullptr);
        shown.set_value(dlg);
        release.get_future().wait(); // long work that keeps it from its message loop
        QMSG m;
        while (WinGetMsg(h, &m, 0, 0, 0))
            WinDispatchMsg(h, &m);
        WinDestroyWindow(dlg);
        WinDestroyMsgQueue(q);
        WinTerminate(h);
    });
    HWND dlg = shown.get_future().get();
    std::string busy;
    EXPECT_FALSE(pm::WaitUntilIdle(std::chrono::milliseconds(200), busy));
    EXPECT_NE(busy.find("(dialog 500) has not returned to its message loop"), std::string::npos)
        << busy;
    release.set_value();
    busy.clear();
    EXPECT_TRUE(pm::WaitUntilIdle(std::chrono::seconds(10), busy)) << busy;
    WinPostMsg(dlg, WM_QUIT, nullptr, nullptr);
    worker.join();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// A thread that has its anchor block but not yet its queue is about to show something: the
// wait does not take the program for idle in between.
TEST(ScriptIdle, ThreadWithoutItsQueueYetIsNotIdle) {
    kvtest::HangGuard guard("ThreadWithoutItsQueueYetIsNotIdle");
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    {
        std::lock_guard lock(pm::State().mutex);
        pm::CurrentQueue()->internal = true;
    }
    // A second application queue that is idle, so that only the newcomer can be busy.
    std::promise<HWND> idleReady;
    std::thread idle([&] {
        HAB h = WinInitialize(0);
        HMQ q = WinCreateMsgQueue(h, 0);
        HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, DLG_FORM, nullptr);
        idleReady.set_value(dlg);
        QMSG m;
        while (WinGetMsg(h, &m, 0, 0, 0))
            WinDispatchMsg(h, &m);
        WinDestroyWindow(dlg);
        WinDestroyMsgQueue(q);
        WinTerminate(h);
    });
    HWND idleDlg = idleReady.get_future().get();
    std::string busy;
    ASSERT_TRUE(pm::WaitUntilIdle(std::chrono::seconds(10), busy)) << busy;

    std::promise<void> initialised, go;
    std::thread newcomer([&] {
        HAB h = WinInitialize(0);
        initialised.set_value();
        go.get_future().wait();
        HMQ q = WinCreateMsgQueue(h, 0);
        WinDestroyMsgQueue(q);
        WinTerminate(h);
    });
    initialised.get_future().wait();
    EXPECT_FALSE(pm::WaitUntilIdle(std::chrono::milliseconds(200), busy));
    EXPECT_NE(busy.find("anchor block and no message queue yet"), std::string::npos) << busy;
    go.set_value();
    newcomer.join();
    EXPECT_TRUE(pm::WaitUntilIdle(std::chrono::seconds(10), busy)) << busy;
    WinPostMsg(idleDlg, WM_QUIT, nullptr, nullptr);
    idle.join();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// A thread with no message queue at work (one just started, before its queue) keeps the
// program from being idle, and the wait names it.
TEST(ScriptIdle, ThreadAtWorkOutsideAnyQueueIsNotIdle) {
    kvtest::HangGuard guard("ThreadAtWorkOutsideAnyQueueIsNotIdle");
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    {
        std::lock_guard lock(pm::State().mutex);
        pm::CurrentQueue()->internal = true;
    }
    std::atomic<bool> stop{false}, started{false};
    std::thread worker([&] {
        started = true;
        while (!stop) {
        } // on a CPU the whole time
    });
    ASSERT_TRUE(kvtest::WaitUntil([&] { return started.load(); }));
    std::string busy;
    EXPECT_FALSE(pm::WaitUntilIdle(std::chrono::milliseconds(200), busy));
    EXPECT_NE(busy.find("is running outside a message queue"), std::string::npos) << busy;
    stop = true;
    worker.join();
    // Only the player's own queue is left: nothing of the program waits to be idle.
    busy.clear();
    EXPECT_FALSE(pm::WaitUntilIdle(std::chrono::milliseconds(200), busy));
    EXPECT_EQ(busy, "no application thread has a message queue");
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// The bound is on a standstill, not on the work: a thread busy for longer than the bound that
// keeps handling messages (an extraction reporting each file) is waited for to the end.
TEST(ScriptIdle, BusyThreadThatMakesProgressIsNotCutShort) {
    kvtest::HangGuard guard("BusyThreadThatMakesProgressIsNotCutShort");
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    {
        std::lock_guard lock(pm::State().mutex);
        pm::CurrentQueue()->internal = true;
    }
    std::promise<HWND> shown;
    std::atomic<int> steps{0};
    std::thread worker([&] {
        HAB h = WinInitialize(0);
        HMQ q = WinCreateMsgQueue(h, 0);
        HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, DLG_FORM, nullptr);
        shown.set_value(dlg);
        for (; steps < 40; ++steps) { // 800 ms of work, a message every 20 ms
            WinSendMsg(dlg, WM_NULL, nullptr, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        QMSG m;
        while (WinGetMsg(h, &m, 0, 0, 0))
            WinDispatchMsg(h, &m);
        WinDestroyWindow(dlg);
        WinDestroyMsgQueue(q);
        WinTerminate(h);
    });
    HWND dlg = shown.get_future().get();
    std::string busy;
    EXPECT_TRUE(pm::WaitUntilIdle(std::chrono::milliseconds(200), busy)) << busy;
    EXPECT_EQ(steps.load(), 40);
    WinPostMsg(dlg, WM_QUIT, nullptr, nullptr);
    worker.join();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
