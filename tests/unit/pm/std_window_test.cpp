// Standard windows: frame and client, maximising, minimising to an icon and back, the size
// message, and closing into WM_QUIT.
#include "no_display.h"
#include "os2_pm.h"
#include "pm/desktop.h"
#include "pm/frame_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The client width and height of each WM_SIZE, in order; it is shared by every test in the file
// and never cleared, so checks read only the last entry.
std::vector<std::pair<LONG, LONG>> sizes;

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_SIZE) {
        sizes.push_back({SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)});
        // The MLE with id 999 is a sibling of the client under the frame; each resize moves it to
        // (4, 4) and gives it the client's new size.
        HWND mle = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), 999);
        if (mle)
            WinSetWindowPos(mle, HWND_TOP, 4, 4, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2),
                            SWP_MOVE | SWP_SIZE | SWP_SHOW);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST(StdWindow, MaximisedFrameSizesItsClientAndClosingEndsTheLoop) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // 32 window bytes make offset 28 the last whole ULONG, and offset 32 lies past the end.
    ASSERT_TRUE(WinRegisterClass(hab, "VIEW", ClientProc, CS_SIZEREDRAW, 32));
    ULONG fcf =
        FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST | FCF_SHELLPOSITION;
    HWND client = 0;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "VIEW", "readme.txt", 0, 0, 0, &client);
    ASSERT_NE(frame, 0u);
    ASSERT_NE(client, 0u);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_TRUE(WinSetWindowULong(client, 28, 5)); // the last word of 32 bytes
    EXPECT_FALSE(WinSetWindowULong(client, 32, 5));
    HWND mle = WinCreateWindow(frame, WC_MLE, "", MLS_READONLY | MLS_WORDWRAP | MLS_VSCROLL, 0, 0,
                               100, 100, frame, HWND_TOP, 999, nullptr, nullptr);
    ASSERT_NE(mle, 0u);
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0,
                    SWP_MAXIMIZE | SWP_ACTIVATE | SWP_ZORDER | SWP_SHOW);
    LONG border = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    LONG title = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    ASSERT_FALSE(sizes.empty());
    // A maximised client fills the screen width and the screen height less the title bar: on a 640
    // by 480 screen with a 20-pixel title it is (640, 460).
    EXPECT_EQ(sizes.back(), (std::pair<LONG, LONG>{cx, cy - title}));
    SWP swp;
    WinQueryWindowPos(mle, &swp);
    EXPECT_EQ(swp.cx, cx);
    EXPECT_EQ(swp.x, border);
    // The title bar's close: system command, then WM_CLOSE to the client, then WM_QUIT.
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
    QMSG q;
    int dispatched = 0;
    // WinGetMsg returns false on WM_QUIT; the counter stops the test at the tenth dispatch, so a
    // close that never yields WM_QUIT cannot loop forever.
    while (WinGetMsg(hab, &q, 0, 0, 0)) {
        WinDispatchMsg(hab, &q);
        ASSERT_LT(++dispatched, 10);
    }
    EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
    WinDestroyWindow(frame);
    // Destroying the frame also destroys its MLE child.
    EXPECT_FALSE(WinIsWindow(hab, mle));
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// Drains only what is already queued and never blocks.
void Dispatch(HAB hab) {
    QMSG q;
    while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
        WinDispatchMsg(hab, &q);
}

// Routes one button-1 event with no modifiers and does not dispatch, so callers call Dispatch
// afterwards.
void Input(display::InputEvent::Kind kind, POINTL at, int key = 0) {
    display::InputEvent ev;
    ev.kind = kind;
    ev.button = 1;
    ev.key = key;
    ev.pos = {static_cast<int>(at.x), static_cast<int>(at.y)};
    pm::RouteInput(ev, true);
}

TEST(StdWindow, MinimisedFrameIsAnIconThatAClickOrEnterRestores) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, "VIEW", ClientProc, CS_SIZEREDRAW, 32));
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_SHELLPOSITION;
    HWND client = 0;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "VIEW", "readme.txt", 0, 0, 0, &client);
    ASSERT_NE(frame, 0u);
    SWP before;
    WinQueryWindowPos(frame, &before);
    // Posts a minimise, checks that the frame became a smaller, still visible icon, and returns
    // the icon's centre in desktop coordinates as a target to click.
    auto minimise = [&] {
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), nullptr);
        Dispatch(hab);
        SWP icon;
        WinQueryWindowPos(frame, &icon);
        EXPECT_TRUE(icon.fl & SWP_MINIMIZE);
        EXPECT_TRUE(WinIsWindowVisible(frame)) << "an icon stays on the desktop";
        EXPECT_LT(icon.cx, before.cx);
        return POINTL{icon.x + icon.cx / 2, icon.y + icon.cy / 2};
    };
    // Restored means the position and size captured at creation and the frame active again.
    auto expectRestored = [&] {
        SWP now;
        WinQueryWindowPos(frame, &now);
        EXPECT_FALSE(now.fl & (SWP_MINIMIZE | SWP_MAXIMIZE));
        EXPECT_EQ(now.x, before.x);
        EXPECT_EQ(now.y, before.y);
        EXPECT_EQ(now.cx, before.cx);
        EXPECT_EQ(now.cy, before.cy);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    };
    // The min button acts on its release over it: pressed and released elsewhere, nothing.
    pm::FrameLayout l = pm::LayoutOfFrame(frame);
    // The layout gives the button in frame coordinates; mapping turns it into a desktop point for
    // input.
    POINTL minButton{(l.minButton.xLeft + l.minButton.xRight) / 2,
                     (l.minButton.yBottom + l.minButton.yTop) / 2};
    WinMapWindowPoints(frame, HWND_DESKTOP, &minButton, 1);
    POINTL inside{before.x + before.cx / 2, before.y + before.cy / 2};
    // Released away from the min button, the press must do nothing, so the frame is still as
    // created.
    Input(display::InputEvent::MouseDown, minButton);
    Input(display::InputEvent::MouseMove, inside);
    Input(display::InputEvent::MouseUp, inside);
    Dispatch(hab);
    expectRestored();
    Input(display::InputEvent::MouseDown, minButton);
    Input(display::InputEvent::MouseUp, minButton);
    Dispatch(hab);
    SWP viaButton;
    WinQueryWindowPos(frame, &viaButton);
    EXPECT_TRUE(viaButton.fl & SWP_MINIMIZE);
    // The frame is restored directly, so the lambda starts from a normal frame.
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE);
    POINTL icon = minimise();
    Input(display::InputEvent::MouseDown, icon);
    Input(display::InputEvent::MouseUp, icon);
    Dispatch(hab);
    expectRestored();
    minimise();
    // A minimised frame keeps the focus itself, which is why Enter, with no point given, reaches
    // it and restores it.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), frame);
    Input(display::InputEvent::KeyDown, {0, 0}, display::VkNewline);
    Dispatch(hab);
    expectRestored();
    // The max button toggles.
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
    Dispatch(hab);
    SWP max;
    WinQueryWindowPos(frame, &max);
    EXPECT_TRUE(max.fl & SWP_MAXIMIZE);
    // A second maximise on a maximised frame restores it.
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), nullptr);
    Dispatch(hab);
    expectRestored();
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

TEST(StdWindow, AltEscReachesAMinimisedFrameFromTheKeyboard) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, "VIEW", ClientProc, CS_SIZEREDRAW, 32));
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_SHELLPOSITION;
    HWND client = 0;
    HWND viewer =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "VIEW", "readme.txt", 0, 0, 0, &client);
    HWND other =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "VIEW", "wizard", 0, 0, 0, &client);
    WinSetActiveWindow(HWND_DESKTOP, viewer);
    // Minimising the active viewer must pass activation to the other frame.
    WinPostMsg(viewer, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), nullptr);
    Dispatch(hab);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), other) << "the next frame takes over";
    // Built by hand because Input sets no modifiers.
    display::InputEvent ev;
    ev.kind = display::InputEvent::KeyDown;
    ev.key = display::VkEsc;
    ev.modifiers = display::ModAlt;
    pm::RouteInput(ev, true);
    Dispatch(hab);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), viewer);
    // Enter on the icon Alt+Esc activated restores it.
    Input(display::InputEvent::KeyDown, {0, 0}, display::VkNewline);
    Dispatch(hab);
    SWP swp;
    WinQueryWindowPos(viewer, &swp);
    EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
    WinDestroyWindow(other);
    WinDestroyWindow(viewer);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
