// A standard window's system keys and system menu, as PM gives them: Alt+F5 restores the
// window it was created maximised, Alt+F10 maximises it again, Alt+F4 closes it; the menu
// under the title bar's icon opens on a click and chooses by mnemonic, Esc closes it.
#include "no_display.h"
#include "os2_pm.h"
#include "pm/desktop.h"

#include <gtest/gtest.h>

namespace {

MRESULT EXPENTRY PlainClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class SystemKeys : public ::testing::Test {
protected:
    void SetUp() override {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "SYSKEYS", PlainClient, CS_SIZEREDRAW, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_SHELLPOSITION;
        frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE | WS_MAXIMIZED, &fcf, "SYSKEYS",
                                   "Notes", 0, 0, 0, &client);
        ASSERT_NE(frame, 0u);
    }
    void TearDown() override {
        WinDestroyWindow(frame);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    void Key(int vk, unsigned modifiers) {
        display::InputEvent ev;
        ev.kind = display::InputEvent::KeyDown;
        ev.key = vk;
        ev.modifiers = modifiers;
        pm::RouteInput(ev, false);
        Dispatch();
    }
    void Char(char c) {
        display::InputEvent ev;
        ev.kind = display::InputEvent::Char;
        ev.ch = static_cast<std::uint8_t>(c);
        pm::RouteInput(ev, false);
        Dispatch();
    }
    // Dispatches what is queued; true when the quit message came.
    bool Dispatch() {
        bool quit = false;
        QMSG q;
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) {
            if (q.msg == WM_QUIT) quit = true;
            WinDispatchMsg(hab, &q);
        }
        return quit;
    }
    SWP Pos() {
        SWP swp{};
        WinQueryWindowPos(frame, &swp);
        return swp;
    }
    HAB hab = 0;
    HMQ hmq = 0;
    HWND frame = 0, client = 0;
};

TEST_F(SystemKeys, RestoreMaximiseAndCloseFromTheKeyboard) {
    const LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    ASSERT_TRUE(Pos().fl & SWP_MAXIMIZE);
    Key(display::VkF1 + 4, display::ModAlt); // Alt+F5
    SWP restored = Pos();
    EXPECT_FALSE(restored.fl & SWP_MAXIMIZE);
    // The shell's place for a new window: three quarters of the screen, an eighth in.
    EXPECT_EQ(restored.x, sw / 8);
    EXPECT_EQ(restored.y, sh / 8);
    EXPECT_EQ(restored.cx, sw * 3 / 4);
    EXPECT_EQ(restored.cy, sh * 3 / 4);
    Key(display::VkF1 + 9, display::ModAlt); // Alt+F10
    EXPECT_TRUE(Pos().fl & SWP_MAXIMIZE);
    display::InputEvent ev;
    ev.kind = display::InputEvent::KeyDown;
    ev.key = display::VkF1 + 3; // Alt+F4
    ev.modifiers = display::ModAlt;
    pm::RouteInput(ev, false);
    EXPECT_TRUE(Dispatch()) << "Alt+F4 did not close the window";
}

TEST_F(SystemKeys, SystemMenuOpensOnTheIconAndChoosesByMnemonic) {
    // A click on the icon at the title bar's left opens the menu, owned by the frame.
    SWP f = Pos();
    LONG border = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    LONG title = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    display::InputEvent click;
    click.kind = display::InputEvent::MouseDown;
    click.button = 1;
    click.pos = {static_cast<int>(f.x + border + title / 2),
                 static_cast<int>(f.y + f.cy - border - title / 2)};
    pm::RouteInput(click, false);
    Dispatch();
    HWND menu = WinQueryActiveWindow(HWND_DESKTOP);
    ASSERT_NE(menu, frame);
    EXPECT_EQ(WinQueryWindow(menu, QW_OWNER), frame);
    click.kind = display::InputEvent::MouseUp;
    pm::RouteInput(click, false);
    Dispatch();
    // Esc closes it and gives the frame back its activation.
    Key(display::VkEsc, 0);
    EXPECT_FALSE(WinIsWindow(hab, menu));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    // From the keyboard (Alt+Space), "r" chooses Restore.
    Key(display::VkSpace, display::ModAlt);
    menu = WinQueryActiveWindow(HWND_DESKTOP);
    ASSERT_NE(menu, frame);
    Char('r');
    EXPECT_FALSE(WinIsWindow(hab, menu));
    EXPECT_FALSE(Pos().fl & SWP_MAXIMIZE);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
}

TEST_F(SystemKeys, AnotherWindowActivatedClosesTheMenuAndStaysActive) {
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SHELLPOSITION;
    HWND other =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "SYSKEYS", "Other", 0, 0, 0, nullptr);
    ASSERT_NE(other, 0u);
    WinSetActiveWindow(HWND_DESKTOP, frame);
    Key(display::VkEsc, display::ModShift); // Shift+Esc opens the menu too
    HWND menu = WinQueryActiveWindow(HWND_DESKTOP);
    ASSERT_NE(menu, frame);
    ASSERT_EQ(WinQueryWindow(menu, QW_OWNER), frame);
    WinSetActiveWindow(HWND_DESKTOP, other);
    Dispatch();
    EXPECT_FALSE(WinIsWindow(hab, menu));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), other);
    WinDestroyWindow(other);
}

} // namespace
