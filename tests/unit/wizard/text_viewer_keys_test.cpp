// The text viewer closed from the keyboard: Esc, F3 and Alt+F4 each close it, and the wizard
// hears of it.
#include "current_directory.h"
#include "os2_pm.h"
#include "os2_process.h"
#include "pm/desktop.h"
#include "test_machine.h"
#include "text_viewer.h"
#include "wizard_messages.h"
#include "wizard_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace {

// Set during static initialisation, before SetUp makes any window.
const bool noDisplay = (setenv("OS2_DISPLAY", "none", 1), true);

std::atomic<int> viewerClosed{0};

// Takes the wizard's place: counts the viewer's close report and leaves every message to the
// default dialog procedure.
MRESULT EXPENTRY WizardStandIn(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_VIEWER_CLOSED) ++viewerClosed;
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class ViewerKeys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(noDisplay);
        setenv("OS2_MACHINE", machine.Folder().c_str(), 1);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        // The viewer is given a relative name, so the current directory must be the root of C,
        // where machine.Put writes the file.
        ChangeDriveAndDir("C:\\");
        wizard = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WizardStandIn, NULLHANDLE, 330, nullptr);
        ASSERT_NE(wizard, NULLHANDLE);
        // The close report is expected at this window, so WizardWindow must name it before a
        // viewer starts.
        WizardWindow = wizard;
    }
    void TearDown() override {
        WizardWindow = NULLHANDLE;
        WinDestroyWindow(wizard);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    // Dispatches this thread's messages in rounds of about a millisecond, at most 5000, until
    // done() holds, and returns its last result.
    template <typename F> bool ServeUntil(F done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            QMSG m;
            while (WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_REMOVE))
                WinDispatchMsg(hab, &m);
            DosSleep(1);
        }
        return done();
    }
    TestMachine machine;
    HAB hab = 0;
    HMQ hmq = 0;
    HWND wizard = 0;
};

TEST_F(ViewerKeys, EscF3AndAltF4CloseTheViewer) {
    struct Case {
        const char* name;
        int key;
        unsigned modifiers;
    } cases[] = {
        {"Esc", display::VkEsc, 0},
        {"F3", display::VkF1 + 2, 0},
        {"Alt+F4", display::VkF1 + 3, display::ModAlt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        viewerClosed = 0;
        // Written again for each case because the viewer deletes the file once it has read it.
        machine.Put('C', "readme.txt", "Release notes\r\n");
        ASSERT_TRUE(StartTextViewer("readme.txt"));
        HWND frame = NULLHANDLE;
        // Any active window other than the wizard is taken as the viewer's frame.
        ASSERT_TRUE(ServeUntil([&] {
            HWND active = WinQueryActiveWindow(HWND_DESKTOP);
            frame = active != wizard ? active : NULLHANDLE;
            return frame != NULLHANDLE;
        }));
        display::InputEvent ev;
        ev.kind = display::InputEvent::KeyDown;
        ev.key = c.key;
        ev.modifiers = c.modifiers;
        pm::RouteInput(ev, false);
        EXPECT_TRUE(ServeUntil([] { return viewerClosed.load() == 1; }));
        EXPECT_TRUE(ServeUntil([&] { return !WinIsWindow(hab, frame); }));
    }
}

} // namespace
