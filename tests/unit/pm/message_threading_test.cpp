// Messages across threads: sends served on the receiver's thread, no deadlock between two
// senders, sends into a modal dialog, sent-before-posted order, and a queue that goes away.
#include "hang_guard.h"
#include "no_display.h"
#include "os2_pm.h"
#include "pm/pm_internal.h"
#include "test_ids.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Window procedure behaviour per message, set by each test; the log records what ran where.
struct Script {
    std::mutex mutex;
    std::vector<ULONG> log;
    std::vector<std::thread::id> threads;
    std::function<MRESULT(HWND, ULONG)> onMessage;
};
Script* script = nullptr;

MRESULT EXPENTRY TestProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg >= WM_USER) {
        {
            std::lock_guard lock(script->mutex);
            script->log.push_back(msg);
            script->threads.push_back(std::this_thread::get_id());
        }
        return script->onMessage ? script->onMessage(hwnd, msg) : MRFROMLONG(msg + 1);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A thread with its own anchor block and queue for as long as it lives.
struct PmThread {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ~PmThread() {
        if (hmq) WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    HWND Window() {
        WinRegisterClass(hab, "TEST", TestProc, 0, 0);
        return WinCreateWindow(HWND_OBJECT, "TEST", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                               nullptr);
    }
    void RunUntilQuit() {
        QMSG q;
        while (WinGetMsg(hab, &q, 0, 0, 0))
            WinDispatchMsg(hab, &q);
    }
};

// True once a message sent to the queue of hwnd is waiting there.
bool SentPending(HWND hwnd) {
    std::lock_guard lock(pm::State().mutex);
    pm::Window* w = pm::FindLocked(hwnd);
    return w && !w->queue->sent.empty();
}

bool WaitForSent(HWND hwnd) {
    return kvtest::WaitUntil([hwnd] { return SentPending(hwnd); });
}

class MessageThreading : public ::testing::Test {
protected:
    void SetUp() override {
        script = &s;
        main = std::make_unique<PmThread>();
    }
    void TearDown() override {
        main.reset();
        script = nullptr;
    }
    // A thread stuck in a send or a modal loop ends the program, naming the test.
    kvtest::HangGuard guard{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    Script s;
    std::unique_ptr<PmThread> main;
};

TEST_F(MessageThreading, SendFromWorkerRunsOnTheWindowsThreadAndReturnsItsResult) {
    HWND hwnd = main->Window();
    ASSERT_NE(hwnd, 0u);
    MRESULT result = nullptr;
    std::thread worker([&] {
        PmThread t;
        result = WinSendMsg(hwnd, WM_USER + 5, nullptr, nullptr);
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
    });
    main->RunUntilQuit();
    worker.join();
    EXPECT_EQ(LONGFROMMR(result), WM_USER + 6u);
    ASSERT_EQ(s.threads.size(), 1u);
    EXPECT_EQ(s.threads[0], std::this_thread::get_id());
}

TEST_F(MessageThreading, SenderWithoutQueueIsStillAnswered) {
    HWND hwnd = main->Window();
    MRESULT result = nullptr;
    std::thread worker([&] {
        result = WinSendMsg(hwnd, WM_USER, nullptr, nullptr);
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
    });
    main->RunUntilQuit();
    worker.join();
    EXPECT_EQ(LONGFROMMR(result), WM_USER + 1u);
}

TEST_F(MessageThreading, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    // The worker sends to the main window; its handler sends back to the worker's window
    // while the worker is still waiting in its own send.
    HWND mainWnd = main->Window();
    std::atomic<HWND> workerWnd{0};
    s.onMessage = [&](HWND hwnd, ULONG msg) -> MRESULT {
        if (hwnd == mainWnd && msg == WM_USER)
            return MRFROMLONG(LONGFROMMR(WinSendMsg(workerWnd, WM_USER + 10, nullptr, nullptr)) +
                              100);
        return MRFROMLONG(7);
    };
    MRESULT result = nullptr;
    std::thread worker([&] {
        PmThread t;
        workerWnd = t.Window();
        result = WinSendMsg(mainWnd, WM_USER, nullptr, nullptr);
        WinPostMsg(mainWnd, WM_QUIT, nullptr, nullptr);
    });
    main->RunUntilQuit();
    worker.join();
    EXPECT_EQ(LONGFROMMR(result), 107u);
    EXPECT_EQ(s.log, (std::vector<ULONG>{WM_USER, WM_USER + 10}));
    EXPECT_NE(s.threads[0], s.threads[1]);
}

MRESULT EXPENTRY ModalProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) {
        std::lock_guard lock(script->mutex);
        script->log.push_back(msg);
        script->threads.push_back(std::this_thread::get_id());
        return MRFROMLONG(99);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(MessageThreading, SendReachesAModalDialogAndCanDismissIt) {
    std::atomic<HWND> dlg{0};
    s.onMessage = [&](HWND, ULONG) -> MRESULT { return nullptr; };
    MRESULT answer = nullptr;
    std::thread worker([&] {
        PmThread t;
        if (!kvtest::WaitUntil([&] { return dlg != 0; })) return;
        answer = WinSendMsg(dlg, WM_USER, nullptr, nullptr);
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    });
    HWND h = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, ModalProc, 0, DLG_FORM, nullptr);
    ASSERT_NE(h, 0u);
    dlg = h;
    ULONG result = WinProcessDlg(h);
    WinDestroyWindow(h);
    worker.join();
    EXPECT_EQ(result, static_cast<ULONG>(DID_OK));
    EXPECT_EQ(LONGFROMMR(answer), 99u);
    ASSERT_EQ(s.threads.size(), 1u);
    EXPECT_EQ(s.threads[0], std::this_thread::get_id());
}

// Posted and sent messages queued while the receiver was busy, and what the handlers do.
struct OrderCase {
    const char* name;
    std::vector<ULONG> posted;         // posted by the worker, in order
    ULONG sent;                        // then sent by the worker
    std::vector<ULONG> postOnHandling; // the handler of `sent` posts these to itself
    std::vector<ULONG> sendOnHandling; // then sends these to itself
    std::vector<ULONG> expected;
};

class MessageOrder : public MessageThreading, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(MessageOrder, SentMessagesComeBeforePostedOnes) {
    const OrderCase& c = GetParam();
    HWND hwnd = main->Window();
    s.onMessage = [&](HWND h, ULONG msg) -> MRESULT {
        if (msg == c.sent) {
            for (ULONG m : c.postOnHandling)
                WinPostMsg(h, m, nullptr, nullptr);
            for (ULONG m : c.sendOnHandling)
                WinSendMsg(h, m, nullptr, nullptr);
        }
        return nullptr;
    };
    std::thread worker([&] {
        PmThread t;
        for (ULONG m : c.posted)
            WinPostMsg(hwnd, m, nullptr, nullptr);
        WinSendMsg(hwnd, c.sent, nullptr, nullptr);
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
    });
    ASSERT_TRUE(WaitForSent(hwnd)); // the main thread was busy while all of it arrived
    main->RunUntilQuit();
    worker.join();
    EXPECT_EQ(s.log, c.expected);
}

constexpr ULONG U = WM_USER;
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageOrder,
    ::testing::Values(
        OrderCase{"SendOnly", {}, U + 1, {}, {}, {U + 1}},
        OrderCase{"SendOvertakesPosts", {U + 1, U + 2}, U + 3, {}, {}, {U + 3, U + 1, U + 2}},
        OrderCase{"HandlerSendIsImmediateItsPostQueuesLast",
                  {U + 1},
                  U + 2,
                  {U + 4},
                  {U + 5},
                  {U + 2, U + 5, U + 1, U + 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageThreading, DestroyedQueueAnswersItsWaitingSender) {
    std::atomic<HWND> target{0};
    MRESULT result = MRFROMLONG(1234);
    std::thread receiver([&] {
        auto t = std::make_unique<PmThread>();
        target = t->Window();
        EXPECT_TRUE(WaitForSent(target));
        t.reset(); // never reads its queue
    });
    ASSERT_TRUE(kvtest::WaitUntil([&] { return target != 0; }));
    result = WinSendMsg(target, WM_USER, nullptr, nullptr);
    receiver.join();
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(s.log.empty());
}

TEST_F(MessageThreading, AThreadEndingWithItsQueueTakesItsWindowsAlong) {
    HWND orphan = 0;
    std::thread worker([&] {
        HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "TEST", TestProc, 0, 0);
        orphan = WinCreateWindow(HWND_OBJECT, "TEST", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr,
                                 nullptr);
    }); // ends without WinDestroyMsgQueue
    worker.join();
    ASSERT_NE(orphan, 0u);
    EXPECT_FALSE(WinIsWindow(main->hab, orphan));
    EXPECT_EQ(WinSendMsg(orphan, WM_USER, nullptr, nullptr), nullptr);
}

TEST_F(MessageThreading, MessageBoxFromAWorkerRunsOnTheWorkersQueue) {
    ULONG answer = 0;
    std::thread worker([&] {
        PmThread t;
        std::thread presser([] {
            // Press "No" once the box is up: its thread handles the click.
            HWND box = 0;
            EXPECT_TRUE(kvtest::WaitUntil([&] {
                HWND a = WinQueryActiveWindow(HWND_DESKTOP);
                if (a && WinWindowFromID(a, MBID_NO)) box = a;
                return box != 0;
            }));
            WinPostMsg(box, WM_COMMAND, MPFROMSHORT(MBID_NO), nullptr);
        });
        answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Delete?", "Title", 0,
                               MB_YESNO | MB_INFORMATION | MB_SYSTEMMODAL | MB_MOVEABLE);
        presser.join();
    });
    worker.join();
    EXPECT_EQ(answer, static_cast<ULONG>(MBID_NO));
}

TEST_F(MessageThreading, ASystemModalBoxStaysActiveWhileAnotherThreadOpensADialog) {
    std::atomic<HWND> box{0};
    std::atomic<bool> dialogOpened{false};
    std::thread worker([&] {
        PmThread t;
        std::thread presser([&] {
            EXPECT_TRUE(kvtest::WaitUntil([&] {
                HWND a = WinQueryActiveWindow(HWND_DESKTOP);
                if (a && WinWindowFromID(a, MBID_NO)) box = a;
                return box != 0;
            }));
            EXPECT_TRUE(kvtest::WaitUntil([&] { return dialogOpened.load(); }));
            WinPostMsg(box, WM_COMMAND, MPFROMSHORT(MBID_NO), nullptr);
        });
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Delete?", "Title", 0,
                      MB_YESNO | MB_INFORMATION | MB_SYSTEMMODAL | MB_MOVEABLE);
        presser.join();
    });
    ASSERT_TRUE(kvtest::WaitUntil([&] { return box != 0; }));
    // The main thread opens a dialog meanwhile, as a wizard page opening behind an error box.
    HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, DLG_FORM, nullptr);
    ASSERT_NE(dialog, NULLHANDLE);
    WinShowWindow(dialog, TRUE);
    WinSetActiveWindow(HWND_DESKTOP, dialog);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), box.load());
    dialogOpened = true;
    worker.join();
    // Once the box has gone the dialog is the active window.
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog);
    WinDestroyWindow(dialog);
}

} // namespace
