// The update-check thread against a real FTP server on loopback, handing back to a page window
// that stands in for the wizard's. No desktop is shown; the test itself presses OK on the error
// box, as a user would, and keeps what it said.
#include "ftp_client.h"
#include "ftp_probe.h"
#include "ftp_test_server.h"
#include "install_state.h"
#include "installer_variables.h"
#include "os2.h"
#include "slow_ftp_server.h"
#include "test_machine.h"
#include "update_check.h"
#include "update_description.h"
#include "update_server.h"
#include "wizard_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The text expected in the error box of every failed check: refused, silent, refused for its size,
// blocked by a read-only file, or too slow.
constexpr const char* kUnreachable =
    "Unable to connect to Kelvane.  We cannot tell if you have the current version.";

// Shared by all tests. The Environment below makes it once for the program and deletes it at the
// end.
FtpTestServer* server = nullptr;

class Environment : public ::testing::Environment {
public:
    // Set before any window is made.
    void SetUp() override {
        ::setenv("OS2_DISPLAY", "none", 1);
        server = new FtpTestServer;
    }
    void TearDown() override {
        delete server;
        server = nullptr;
    }
};

// Registered during static start-up, before any test runs; GoogleTest takes ownership of the
// Environment.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// Control ids of the page's Next and Exit Installation buttons. RunCheck also derives their
// positions from these ids.
constexpr USHORT kNext = 371;
constexpr USHORT kExitInstallation = 258;
// Far beyond the shortened FTP limits below: only a check that never ends reaches it.
constexpr auto kHangLimit = std::chrono::seconds(60);

// What the page saw when the thread's Next arrived.
struct HandBack {
    int nextCommands = 0;
    // Starts non-null, so ExpectHandBack fails unless a Next really arrived carrying MPVOID.
    MPARAM secondParameter = reinterpret_cast<MPARAM>(1);
    bool sentFromAnotherThread = false;
    bool senderStillRunning = false;
    // running starts true, so only a snapshot taken after the check cleared its flag passes.
    bool newer = false, withoutNewer = false, running = true;
    bool nextEnabled = false, exitEnabled = false;
    InstallStateValue state = InstallStateValue::Idle;
    AbortReasonValue reason = AbortReasonValue::None;
};

// Points at RunCheck's HandBack only while a check runs; PageProc ignores Next while it is null.
HandBack* seen = nullptr;
TID checkThread = 0;

// Takes a snapshot of the check's globals and of the two buttons when Next arrives, then posts
// WM_QUIT to end RunCheck's message loop. WinInSendMsg tells a sent message from a posted one. A
// non-waiting DosWaitThread that answers ERROR_THREAD_NOT_TERMINATED shows the check thread still
// alive, blocked in its send.
MRESULT EXPENTRY PageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == kNext && seen) {
        HandBack& h = *seen;
        ++h.nextCommands;
        h.secondParameter = mp2;
        h.sentFromAnotherThread = WinInSendMsg(WinQueryAnchorBlock(hwnd));
        // A copy, since DosWaitThread takes the id by pointer.
        TID tid = checkThread;
        h.senderStillRunning = DosWaitThread(&tid, DCWW_NOWAIT) == ERROR_THREAD_NOT_TERMINATED;
        h.newer = NewerVersionFound;
        h.withoutNewer = CheckEndedWithoutNewer;
        h.running = UpdateCheckRunning;
        h.nextEnabled = WinIsWindowEnabled(WinWindowFromID(hwnd, kNext));
        h.exitEnabled = WinIsWindowEnabled(WinWindowFromID(hwnd, kExitInstallation));
        h.state = InstallState;
        h.reason = AbortReason;
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
        return MRFROMLONG(0);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Posts WM_QUIT to the page when the check has not handed back in time.
class HangGuard {
public:
    // Waits up to kHangLimit for the destructor. If the check never hands back, WM_QUIT ends the
    // loop, so RunCheck can report the hang instead of blocking.
    explicit HangGuard(HWND page)
        : thread_([this, page] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, kHangLimit, [this] { return finished_; })) {
                  fired_ = true;
                  WinPostMsg(page, WM_QUIT, MPVOID, MPVOID);
              }
          }) {}
    // Must end before the page is destroyed, because the guard thread may post to it; RunCheck's
    // inner scope ensures that order.
    ~HangGuard() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }
    // fired_ is written by the guard thread, so it is read under the mutex.
    bool Fired() {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false, fired_ = false;
    std::thread thread_;
};

// Presses OK on every message box that becomes active, keeping its texts and the installation
// state the box was shown with.
class BoxAnswerer {
public:
    struct Box {
        std::vector<std::string> texts;
        InstallStateValue state;
        AbortReasonValue reason;
    };

    BoxAnswerer() : thread_([this] { Run(); }) {}
    ~BoxAnswerer() {
        stop_ = true;
        thread_.join();
    }
    std::vector<Box> Boxes() {
        std::lock_guard lock(mutex_);
        return boxes_;
    }

private:
    static std::string Text(HWND window) {
        // Texts longer than the buffer are cut. The zero fill ends the string when the query
        // writes nothing.
        char text[512] = {};
        WinQueryWindowText(window, sizeof text, text);
        return text;
    }

    // A message box is recognised as the active window having an MBID_OK child whose text is "OK".
    // The texts of all its children and the installation state at that moment are kept, and OK is
    // posted as a push-button command. The loop then waits until the box is gone or no longer
    // active, so one box is never recorded twice.
    void Run() {
        while (!stop_) {
            const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
            const HWND ok = active ? WinWindowFromID(active, MBID_OK) : NULLHANDLE;
            if (!ok || Text(ok) != "OK") {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            Box box{{}, InstallState, AbortReason};
            for (HWND c = WinQueryWindow(active, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT))
                box.texts.push_back(Text(c));
            {
                std::lock_guard lock(mutex_);
                boxes_.push_back(box);
            }
            WinPostMsg(active, WM_COMMAND, MPFROMSHORT(MBID_OK),
                       MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            while (!stop_ && WinIsWindow(0, active) && WinQueryActiveWindow(HWND_DESKTOP) == active)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Atomic, because the destructor sets it on the test thread while Run reads it.
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Box> boxes_;
    std::thread thread_;
};

class UpdateCheck : public ::testing::Test {
protected:
    // A server that did not start makes every test fail here with one clear message.
    void SetUp() override { ASSERT_TRUE(server->Running()) << "the FTP test server did not start"; }

    // A machine whose hosts send the update server's name to `address`.
    void MakeMachine(const std::string& address, char bootDrive = 'C') {
        // The previous machine and its folder go away before the new one is made.
        machine_.reset();
        // The hosts table sends the update server's name to address, so each test chooses between
        // the real, refusing and silent ports.
        machine_ = std::make_unique<TestMachine>(std::string("[network]\nhosts = { \"") +
                                                     kUpdateServer + "\" = \"" + address + "\" }\n",
                                                 "", bootDrive);
        Variables().ResetToInitialValues();
        Variables().Set("%BOOTDRIVE%", std::string(1, bootDrive));
        // Shortened time-outs let the refusing and silent cases end well before kHangLimit.
        cp::SetFtpTimeoutsForTesting({1000, 2000});
        ProbeFtpClient();
        // ProbeFtpClient must have found a fetch function, or no check could reach the server.
        ASSERT_NE(FtpGetFunction.load(), nullptr);
    }

    // Runs one check as the wizard starts it and serves the page until the thread's Next.
    HandBack RunCheck() {
        HandBack handBack;
        const HAB hab = WinInitialize(0);
        const HMQ hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "UpdateCheckPage", PageProc, 0, 0);
        const HWND page = WinCreateWindow(HWND_DESKTOP, "UpdateCheckPage", "", WS_VISIBLE, 50, 50,
                                          400, 300, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
        // Both buttons start disabled, and ExpectHandBack requires both to be enabled by the time
        // Next arrives. x = 10 + id / 2 puts Next at 195 and Exit at 139, so the two do not
        // overlap.
        for (USHORT id : {kNext, kExitInstallation})
            WinCreateWindow(page, WC_BUTTON, "", WS_VISIBLE | WS_DISABLED | BS_PUSHBUTTON,
                            10 + id / 2, 10, 80, 24, page, HWND_TOP, id, nullptr, nullptr);
        // The check thread hands back to WizardWindow, so it must name the page before the thread
        // starts.
        WizardWindow = page;
        seen = &handBack;
        NewerVersionFound = false;
        CheckEndedWithoutNewer = false;
        // Set before the thread starts, as the wizard does; the thread is expected to clear it
        // before its Next.
        UpdateCheckRunning = true;

        EXPECT_EQ(DosCreateThread(&checkThread, UpdateCheckThread, 0, CREATE_READY, 32768),
                  NO_ERROR);
        bool hung = false;
        {
            // The answerer and the guard live in this scope, so both threads are joined before the
            // page and the queue are destroyed.
            BoxAnswerer answerer;
            HangGuard guard(page);
            QMSG qmsg;
            while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
                WinDispatchMsg(hab, &qmsg);
            hung = guard.Fired();
            boxes_ = answerer.Boxes();
        }
        // After a hang the thread is not waited for, since a DCWW_WAIT could block for good.
        if (hung)
            ADD_FAILURE() << "the update check did not hand back";
        else
            EXPECT_EQ(DosWaitThread(&checkThread, DCWW_WAIT), NO_ERROR);

        seen = nullptr;
        WizardWindow = NULLHANDLE;
        WinDestroyWindow(page);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        return handBack;
    }

    // Requires exactly one Next, sent from the check thread while it still ran, outcome flags that
    // agree with newer, and both buttons enabled.
    static void ExpectHandBack(const HandBack& h, bool newer) {
        EXPECT_EQ(h.nextCommands, 1);
        EXPECT_EQ(h.secondParameter, MPVOID);
        EXPECT_TRUE(h.sentFromAnotherThread);
        EXPECT_TRUE(h.senderStillRunning); // synchronous: the thread waits for the page
        EXPECT_EQ(h.newer, newer);
        EXPECT_EQ(h.withoutNewer, !newer);
        EXPECT_FALSE(h.running);
        EXPECT_TRUE(h.nextEnabled);
        EXPECT_TRUE(h.exitEnabled);
    }

    // Exactly one box, the failure's, shown while the error had marked the installation
    // aborted.
    void ExpectOneUnreachableBox() const {
        ASSERT_EQ(boxes_.size(), 1u);
        const auto& texts = boxes_[0].texts;
        EXPECT_NE(std::find(texts.begin(), texts.end(), kUnreachable), texts.end());
        EXPECT_EQ(boxes_[0].state, InstallStateValue::Aborted);
        EXPECT_EQ(boxes_[0].reason, AbortReasonValue::Error);
    }

    std::unique_ptr<TestMachine> machine_;
    std::vector<BoxAnswerer::Box> boxes_;
};

// A refused connection. The box saw Aborted and Error, while the page sees Idle and None again, so
// the check restores the state it found. %WEB_VER% is left as it was, and no zader2.ini appears.
TEST_F(UpdateCheck, NoServerShowsTheErrorOnceAndLeavesTheStateAlone) {
    MakeMachine(server->RefusingAddress());
    Variables().Set("%WEB_VER%", "7.0.9"); // from an earlier check; a failure keeps it
    InstallState = InstallStateValue::Idle;
    AbortReason = AbortReasonValue::None;
    const HandBack h = RunCheck();
    ExpectOneUnreachableBox();
    ExpectHandBack(h, false);
    EXPECT_EQ(h.state, InstallStateValue::Idle);
    EXPECT_EQ(h.reason, AbortReasonValue::None);
    EXPECT_EQ(Variables().Value("%WEB_VER%"), "7.0.9");
    EXPECT_FALSE(fs::exists(machine_->Drive('C') / "zader2.ini"));
}

// The connection is made, but nothing answers, so only the shortened time-outs end the check.
TEST_F(UpdateCheck, SilentServerEndsWithinTheTimeout) {
    MakeMachine(server->SilentAddress());
    // The remembered state comes back, whatever it was.
    InstallState = InstallStateValue::Installing;
    AbortReason = AbortReasonValue::None;
    const HandBack h = RunCheck();
    ExpectOneUnreachableBox();
    ExpectHandBack(h, false);
    EXPECT_EQ(h.state, InstallStateValue::Installing);
    EXPECT_EQ(h.reason, AbortReasonValue::None);
    InstallState = InstallStateValue::Idle;
}

// Newer means the fetched version differs from 7.1.0, the installer's own: an older 7.0 and a
// missing version line both count. "date=" and the 249 'd's make 254 bytes, so the reader stops
// right before "version=7.1.0" and reads it as a line of its own.
TEST_F(UpdateCheck, DescriptionsAndOutcomes) {
    const std::string longDate(249, 'd');
    struct Case {
        const char* what;
        std::string description;
        bool newer;
        std::string version, date, location1;
    } cases[] = {
        {"the installer's own version", "version=7.1.0\r\n", false, "7.1.0", "", ""},
        {"a later version", "version=7.1.1\r\ndate=2027-01-15\r\n", true, "7.1.1", "2027-01-15",
         ""},
        {"an older version", "version=7.0\r\n", true, "7.0", "", ""},
        {"no version line", "date=2027-01-15\r\n", true, "", "2027-01-15", ""},
        {"keys ignore case", "VERSION=7.1.2\r\n", true, "7.1.2", "", ""},
        {"blanks around the separator are part of key and value",
         "version=7.1.0\r\nversion = 7.1.2\r\n", false, "7.1.0", "", ""},
        {"a quoted location", "location1=\"ftp://mirror.example/pub/orv 7.1.2.zip\"\r\n", true, "",
         "", "ftp://mirror.example/pub/orv 7.1.2.zip"},
        {"a quoted '=' stays, a second separator ends the value",
         "location1=\"a=b\"\r\ndate=b=c\r\n", true, "", "b", "a=b"},
        {"a comment changes nothing", "version=7.1.0\r\n#version=9.9\r\n", false, "7.1.0", "", ""},
        {"a 300-character line is two lines",
         "date=" + longDate + "version=7.1.0\r\nlocation1=x\r\n", false, "7.1.0", longDate, "x"},
        {"sections mean nothing, the last value counts",
         "[old]\r\nversion=7.1.1\r\n[new]\r\nversion=7.1.0\r\n", false, "7.1.0", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh machine for each case starts the variables and drive C's root over.
        MakeMachine(server->Address());
        server->Offer(c.description);
        InstallState = InstallStateValue::Idle;
        AbortReason = AbortReasonValue::None;
        const HandBack h = RunCheck();
        EXPECT_TRUE(boxes_.empty());
        ExpectHandBack(h, c.newer);
        EXPECT_EQ(h.state, InstallStateValue::Idle);
        EXPECT_EQ(Variables().Value("%WEB_VER%"), c.version);
        EXPECT_EQ(Variables().Value("%WEB_DATE%"), c.date);
        EXPECT_EQ(Variables().Value("%WEB_LOCATION1%"), c.location1);
        // The description stays in the boot drive's root.
        EXPECT_EQ(TestMachine::Read(machine_->Drive('C') / "zader2.ini"), c.description);
    }
}

// The boot drive is D while the current drive is C (3), and the description lands in D's root
// only. The second check keeps %WEB_LOCATION2% from the first, because the new description lacks
// that key.
TEST_F(UpdateCheck, LaterChecksAndTheBootDrive) {
    MakeMachine(server->Address(), 'D');
    server->Offer("version=7.1.3\r\nlocation2=two\r\nfilename=orv713.zip\r\n");
    // Started from elsewhere: the file still lands in the boot drive's root.
    ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
    ExpectHandBack(RunCheck(), true);
    EXPECT_TRUE(fs::exists(machine_->Drive('D') / "zader2.ini"));
    EXPECT_FALSE(fs::exists(machine_->Drive('C') / "zader2.ini"));
    EXPECT_EQ(UpdateFileName(), "orv713.zip");

    // A later check fetches again; keys it lacks keep their values.
    server->Offer("version=7.1.0\r\n");
    ExpectHandBack(RunCheck(), false);
    EXPECT_EQ(Variables().Value("%WEB_VER%"), "7.1.0");
    EXPECT_EQ(Variables().Value("%WEB_LOCATION2%"), "two");
    EXPECT_EQ(TestMachine::Read(machine_->Drive('D') / "zader2.ini"), "version=7.1.0\r\n");
}

// The temporaries of fetches to C:\zader2.ini in the root of drive C.
std::vector<fs::path> FetchTemporaries(const fs::path& root) {
    // The fetch's temporaries are files in the root whose names start with ".zader2.ini.ftp-".
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path().filename().string().starts_with(".zader2.ini.ftp-"))
            found.push_back(entry.path());
    return found;
}

// A description of exactly `size` bytes: the version line, then comment lines.
std::string DescriptionOfSize(std::size_t size) {
    // The version line takes 15 bytes. Each comment line is "#", up to 97 'p' and CR LF, so at
    // most 100 bytes, and resize cuts the last line's overshoot. For a size of 20: 15 bytes, then
    // "#pppp\r\n" makes 22, which is cut to 20.
    std::string text = "version=7.1.0\r\n";
    while (text.size() < size)
        text += "#" + std::string(std::min<std::size_t>(97, size - text.size() - 1), 'p') + "\r\n";
    text.resize(size);
    return text;
}

void SetReadOnly(const char* path) {
    FILESTATUS3 status{};
    ASSERT_EQ(DosQueryPathInfo(path, FIL_STANDARD, &status, sizeof status), NO_ERROR);
    // Set through the OS/2 calls, so the attribute is the one the check itself sees.
    status.attrFile |= FILE_READONLY;
    ASSERT_EQ(DosSetPathInfo(path, FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
}

// What a fetched description may be: at most 64 KiB, never over a read-only file. A refused one
// is a failed check that leaves the earlier description and no partial file.
TEST_F(UpdateCheck, DescriptionsTheFetchRefuses) {
    // 65536 bytes are accepted, while 65537 bytes and 4 << 20 = 4194304 bytes are refused. A
    // refused fetch leaves %WEB_VER% empty: MakeMachine reset it, and the earlier file on disk is
    // not read back.
    const std::string earlier = "version=7.0.9\r\n";
    struct Case {
        const char* what;
        std::string description;
        bool readOnlyEarlier;
        bool fetched;
    } cases[] = {
        {"exactly 64 KiB", DescriptionOfSize(65536), false, true},
        {"one byte past 64 KiB", DescriptionOfSize(65537), false, false},
        {"four megabytes", DescriptionOfSize(4 << 20), false, false},
        {"the earlier description is read-only", "version=7.1.0\r\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeMachine(server->Address());
        machine_->Put('C', "zader2.ini", earlier);
        if (c.readOnlyEarlier) SetReadOnly("C:\\zader2.ini");
        server->Offer(c.description);
        InstallState = InstallStateValue::Idle;
        AbortReason = AbortReasonValue::None;
        const HandBack h = RunCheck();
        if (c.fetched) {
            EXPECT_TRUE(boxes_.empty());
            ExpectHandBack(h, false);
            EXPECT_EQ(TestMachine::Read(machine_->Drive('C') / "zader2.ini"), c.description);
        } else {
            ExpectOneUnreachableBox();
            ExpectHandBack(h, false);
            EXPECT_EQ(TestMachine::Read(machine_->Drive('C') / "zader2.ini"), earlier);
            EXPECT_EQ(Variables().Value("%WEB_VER%"), "");
        }
        EXPECT_EQ(h.state, InstallStateValue::Idle);
        EXPECT_EQ(h.reason, AbortReasonValue::None);
        // Neither outcome may leave a temporary behind.
        EXPECT_TRUE(FetchTemporaries(machine_->Drive('C')).empty());
    }
}

// A server that sends a few bytes a second: the transfer ends at the check's time limit as a
// failed check, and the bytes that came are removed.
TEST_F(UpdateCheck, SlowDescriptionEndsAtTheTimeLimit) {
    // At 2048 bytes a second, the 60000 bytes would need about 29 s, longer than the check allows.
    SlowFtpServer slow(2048);
    ASSERT_TRUE(slow.Running()) << "the slow FTP test server did not start";
    slow.Offer(DescriptionOfSize(60000));
    MakeMachine(slow.Address());
    const HandBack h = RunCheck();
    ExpectOneUnreachableBox();
    ExpectHandBack(h, false);
    // No description existed before, so none may appear.
    EXPECT_FALSE(fs::exists(machine_->Drive('C') / "zader2.ini"));
    EXPECT_TRUE(FetchTemporaries(machine_->Drive('C')).empty());
}

// A process ended during a slow transfer cannot remove its temporary; the next fetch does.
TEST_F(UpdateCheck, TemporaryOfAKilledFetchGoesAtTheNextCheck) {
    SlowFtpServer slow(2048);
    ASSERT_TRUE(slow.Running()) << "the slow FTP test server did not start";
    slow.Offer(DescriptionOfSize(60000));
    MakeMachine(slow.Address());
    const fs::path root = machine_->Drive('C');

    // The child runs the fetch program and inherits OS2_MACHINE, so it fetches into this machine's
    // C root.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(KV_FETCH_CHILD, KV_FETCH_CHILD, static_cast<char*>(nullptr));
        _exit(127);
    }
    // Bounded wait for the first bytes to arrive.
    bool arrived = false;
    // Up to 400 tries 50 ms apart (about 20 s) for a temporary holding at least one byte.
    for (int i = 0; i < 400 && !arrived; ++i) {
        for (const fs::path& temporary : FetchTemporaries(root)) {
            std::error_code error;
            arrived = arrived || fs::file_size(temporary, error) > 0;
        }
        if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Killed before any ASSERT can return, so the child never outlives the test.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(arrived) << "the fetch did not start";
    // Ending by a signal shows that the transfer was still under way when the child was killed, so
    // the temporary it left is the one counted.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the fetch ended before it was killed";
    ASSERT_EQ(FetchTemporaries(root).size(), 1u);
    EXPECT_FALSE(fs::exists(root / "zader2.ini"));

    // The next check must remove the killed fetch's temporary as well as fetch the new
    // description.
    slow.Offer("version=7.1.0\r\n");
    const HandBack h = RunCheck();
    EXPECT_TRUE(boxes_.empty());
    ExpectHandBack(h, false);
    EXPECT_EQ(TestMachine::Read(root / "zader2.ini"), "version=7.1.0\r\n");
    EXPECT_TRUE(FetchTemporaries(root).empty());
}

} // namespace
