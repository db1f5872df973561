// The text viewer on its own thread: the file in 1024-byte pieces, deleted once read, the text
// filling the client, and the wizard told when the window closes.
#include "current_directory.h"
#include "engine_doubles.h"
#include "installer_ids.h"
#include "os2_cp.h"
#include "os2_pm.h"
#include "os2_process.h"
#include "test_machine.h"
#include "text_import.h"
#include "text_viewer.h"
#include "wizard_messages.h"
#include "wizard_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const bool noDisplay = (setenv("OS2_DISPLAY", "none", 1), true);

std::atomic<int> viewerClosed{0};

MRESULT EXPENTRY WizardStandIn(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_VIEWER_CLOSED) ++viewerClosed;
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

std::string WindowText(HWND h) {
    std::string s(static_cast<std::size_t>(WinQueryWindowTextLength(h)) + 1, '\0');
    WinQueryWindowText(h, static_cast<LONG>(s.size()), s.data());
    s.resize(s.size() - 1);
    return s;
}

// Three pieces and a bit, each line numbered, so a gap or a repeat at a boundary shows.
std::string LongText() {
    std::string text;
    for (int i = 0; text.size() < 3300; ++i)
        text += "line " + std::to_string(i) + " of the release notes\r\n";
    return text;
}

class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(noDisplay);
        ResetInstallerState();
        setenv("OS2_MACHINE", machine.Folder().c_str(), 1);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        ChangeDriveAndDir("C:\\");
        // Any dialog stands in for the page shown.
        wizard = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WizardStandIn, NULLHANDLE, 330, nullptr);
        ASSERT_NE(wizard, NULLHANDLE);
        WizardWindow = wizard;
        viewerClosed = 0;
    }
    void TearDown() override {
        WizardWindow = NULLHANDLE;
        WinDestroyWindow(wizard);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    // Serves this thread's messages until done() holds or five seconds pass.
    template <typename F> bool ServeUntil(F done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            QMSG m;
            while (WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_REMOVE))
                WinDispatchMsg(hab, &m);
            DosSleep(1);
        }
        return done();
    }
    // The viewer's frame once its text window is there too: the viewer's thread makes the frame
    // first, and it may be active before the text window exists.
    HWND ViewerFrame(const char* title) {
        HWND found = NULLHANDLE;
        ServeUntil([&] {
            HWND active = WinQueryActiveWindow(HWND_DESKTOP);
            if (active && active != wizard && WindowText(active) == title &&
                WinWindowFromID(active, ID_VIEWER_TEXT) != NULLHANDLE)
                found = active;
            return found != NULLHANDLE;
        });
        return found;
    }

    TestMachine machine;
    HAB hab = 0;
    HMQ hmq = 0;
    HWND wizard = 0;
};

TEST_F(Viewer, ShowsTheWholeFileDeletesItAndReportsItsClose) {
    std::string text = LongText();
    machine.Put('C', "readme.txt", text);
    ASSERT_TRUE(StartTextViewer("readme.txt"));
    HWND frame = ViewerFrame("readme.txt");
    ASSERT_NE(frame, NULLHANDLE);
    HWND mle = WinWindowFromID(frame, ID_VIEWER_TEXT);
    ASSERT_NE(mle, NULLHANDLE);
    ASSERT_TRUE(
        ServeUntil([&] { return !std::filesystem::exists(machine.Drive('C') / "readme.txt"); }));
    EXPECT_EQ(WindowText(mle), text);
    // The text covers the client window.
    SWP client{}, textPos{};
    WinQueryWindowPos(WinWindowFromID(frame, FID_CLIENT), &client);
    WinQueryWindowPos(mle, &textPos);
    EXPECT_EQ(textPos.cx, client.cx);
    EXPECT_EQ(textPos.cy, client.cy);
    EXPECT_EQ(textPos.x, WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER));
    EXPECT_EQ(textPos.y, WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER));
    // Restored to a smaller size, the text still fills the client.
    WinSetWindowPos(frame, HWND_TOP, 50, 50, 400, 300, SWP_RESTORE | SWP_MOVE | SWP_SIZE);
    ServeUntil([&] {
        WinQueryWindowPos(WinWindowFromID(frame, FID_CLIENT), &client);
        WinQueryWindowPos(mle, &textPos);
        return textPos.cx == client.cx && textPos.cy == client.cy && client.cx < 400;
    });
    EXPECT_EQ(textPos.cx, client.cx);
    EXPECT_EQ(textPos.cy, client.cy);
    WinPostMsg(frame, WM_CLOSE, MPVOID, MPVOID);
    EXPECT_TRUE(ServeUntil([] { return viewerClosed.load() == 1; }));
}

TEST_F(Viewer, AMissingFileGivesAnEmptyWindowThatStillReportsItsClose) {
    ASSERT_TRUE(StartTextViewer("missing.txt"));
    HWND frame = ViewerFrame("missing.txt");
    ASSERT_NE(frame, NULLHANDLE);
    EXPECT_EQ(WindowText(WinWindowFromID(frame, ID_VIEWER_TEXT)), "");
    WinPostMsg(frame, WM_CLOSE, MPVOID, MPVOID);
    EXPECT_TRUE(ServeUntil([] { return viewerClosed.load() == 1; }));
}

TEST_F(Viewer, ImportIntoAnEditAppendsPiecesInOrder) {
    std::string text = LongText() + std::string(1024 - LongText().size() % 1024, 'z');
    machine.Put('C', "license.txt", text); // an exact number of pieces
    HWND mle = WinCreateWindow(wizard, WC_MLE, "", MLS_READONLY | MLS_WORDWRAP, 0, 0, 100, 100,
                               wizard, HWND_TOP, 360, nullptr, nullptr);
    EXPECT_TRUE(ImportFileIntoMle(mle, "license.txt"));
    EXPECT_EQ(WindowText(mle), text);
    EXPECT_FALSE(ImportFileIntoMle(mle, "nothing.txt"));
    EXPECT_EQ(WindowText(mle), text);
}

} // namespace
