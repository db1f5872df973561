// A message box, application- or system-modal, takes all input of the windows it blocks: a
// click on the dialog behind it does nothing, the dialog cannot be activated or raised over
// it, and once the box has gone the dialog takes input again.
#include "form_dialog_fixture.h"
#include "no_display.h"
#include "os2_pm.h"
#include "pm/desktop.h"
#include "test_ids.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Helpers that feed made-up mouse input through pm::RouteInput and then drain this thread's queue,
// so each check sees what the dialog in dlg has been given while a box from another thread is up.
class ModalBox : public FormDialogTest {
protected:
    // Every event uses button 1, and the point is passed on unchanged in desktop coordinates.
    void Mouse(display::InputEvent::Kind kind, POINTL p) {
        display::InputEvent ev;
        ev.kind = kind;
        ev.button = 1;
        ev.pos = {static_cast<int>(p.x), static_cast<int>(p.y)};
        pm::RouteInput(ev, false);
    }
    // The centre is taken in the control's own coordinates and then mapped to the desktop. For
    // example, a 40x12 control gives (20,6) before mapping. Dispatching afterwards makes sure the
    // click has had its effect before the caller reads the check state.
    void ClickCentreOf(ULONG id) {
        HWND h = WinWindowFromID(dlg, id);
        SWP swp;
        WinQueryWindowPos(h, &swp);
        POINTL p{swp.cx / 2, swp.cy / 2};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        Mouse(display::InputEvent::MouseDown, p);
        Mouse(display::InputEvent::MouseUp, p);
        DispatchAll();
    }
    void DispatchAll() {
        QMSG q;
        // A filter of 0,0 takes every message in this thread's queue, not one range, and the loop
        // stops only when the queue is empty.
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
    }
    // The box a thread of its own shows, once it is the active window; 0 after 5 s without.
    HWND WaitForBox() {
        // 500 tries of 10 ms each make up the 5 s. Any active window other than dlg is taken to be
        // the box.
        for (int i = 0; i < 500; ++i) {
            HWND a = WinQueryActiveWindow(HWND_DESKTOP);
            if (a && a != dlg) return a;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    // Top-level windows above w in the z-order.
    int WindowsAbove(HWND w) {
        int n = 0;
        // This counts the windows reached by following QW_NEXT from w, so the result is 0 when w
        // is the last one in that chain.
        for (HWND h = WinQueryWindow(w, QW_NEXT); h; h = WinQueryWindow(h, QW_NEXT))
            ++n;
        return n;
    }
};

TEST_F(ModalBox, BlocksTheDialogBehindItUntilItHasGone) {
    // The whole scenario runs once for each modality. Each pass ends with the box closed and the
    // box ticked, which is why the next pass resets both.
    for (ULONG modality : {static_cast<ULONG>(MB_APPLMODAL), static_cast<ULONG>(MB_SYSTEMMODAL)}) {
        SCOPED_TRACE(modality == MB_SYSTEMMODAL ? "system-modal" : "application-modal");
        // Without this reset, the tick left by the last click of the previous pass would make the
        // "click did nothing" check fail.
        WinSetActiveWindow(HWND_DESKTOP, dlg);
        WinCheckButton(dlg, ID_CHECK, 0);
        std::atomic<ULONG> answer{0};
        // WinMessageBox does not return until the box is dismissed, so it runs on a thread with
        // its own anchor block and message queue. answer is atomic because that thread writes it
        // and this one reads it after join.
        std::thread shower([&] {
            HAB h = WinInitialize(0);
            HMQ q = WinCreateMsgQueue(h, 0);
            answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Tick the box first.", "Box", 0,
                                   MB_OK | MB_INFORMATION | MB_MOVEABLE | modality);
            WinDestroyMsgQueue(q);
            WinTerminate(h);
        });
        HWND box = WaitForBox();
        ASSERT_NE(box, 0u);

        // The check box started unticked, so a state still at 0 afterwards shows that the click
        // went to the box instead.
        ClickCentreOf(ID_CHECK);
        EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_CHECK), 0u) << "the click reached the dialog";
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), box);
        EXPECT_EQ(WindowsAbove(box), 0);

        // Neither the program nor the person brings the dialog over the box.
        WinSetActiveWindow(HWND_DESKTOP, dlg);
        // Two programmatic ways of bringing the dialog forward are tried: activating it directly,
        // and moving it to the top with SWP_ACTIVATE.
        WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), box);
        EXPECT_EQ(WindowsAbove(box), 0);
        display::InputEvent altEsc;
        altEsc.kind = display::InputEvent::KeyDown;
        altEsc.key = display::VkEsc;
        altEsc.modifiers = display::ModAlt;
        // Alt+Esc is sent as a key press only, with no release and no dispatch, and the box must
        // still be the active window.
        pm::RouteInput(altEsc, false);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), box);

        // The close is posted from this thread. join then waits until WinMessageBox has returned
        // on the other thread, so answer holds its final value.
        WinPostMsg(box, WM_CLOSE, nullptr, nullptr);
        shower.join();
        EXPECT_EQ(answer.load(), static_cast<ULONG>(MBID_OK));

        WinSetActiveWindow(HWND_DESKTOP, dlg);
        // With the box gone, the same click that was swallowed before must now tick the box.
        ClickCentreOf(ID_CHECK);
        EXPECT_EQ(WinQueryButtonCheckstate(dlg, ID_CHECK), 1u);
    }
}

TEST_F(ModalBox, LongTextsMakeTallerBoxesThatStayOnTheScreen) {
    const LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    std::string paragraph = "A sentence of a notice that goes on and on for a while. ";
    std::string longest;
    while (longest.size() < 4000)
        longest += paragraph;
    LONG previousHeight = 0;
    for (const std::string& text : {paragraph, paragraph + paragraph + paragraph, longest}) {
        SCOPED_TRACE(text.size());
        std::thread shower([&] {
            HAB h = WinInitialize(0);
            HMQ q = WinCreateMsgQueue(h, 0);
            WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "Box", 0, MB_OK | MB_ERROR);
            WinDestroyMsgQueue(q);
            WinTerminate(h);
        });
        HWND box = WaitForBox();
        ASSERT_NE(box, 0u);
        SWP frame{};
        WinQueryWindowPos(box, &frame);
        EXPECT_GE(frame.x, 0);
        EXPECT_GE(frame.y, 0);
        EXPECT_LE(frame.x + frame.cx, sw);
        EXPECT_LE(frame.y + frame.cy, sh);
        EXPECT_GT(frame.cy, previousHeight) << "a longer text makes the box taller";
        previousHeight = frame.cy;
        // The text lies between the buttons and the title bar.
        HWND textControl = 0, button = WinWindowFromID(box, MBID_OK);
        for (HWND c = WinQueryWindow(box, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
            if (WinQueryWindowTextLength(c) == static_cast<LONG>(text.size())) textControl = c;
        }
        ASSERT_NE(textControl, 0u);
        SWP t{}, b{};
        WinQueryWindowPos(textControl, &t);
        WinQueryWindowPos(button, &b);
        EXPECT_GE(t.y, b.y + b.cy);
        EXPECT_LE(t.y + t.cy, frame.cy - WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
        WinPostMsg(box, WM_CLOSE, nullptr, nullptr);
        shower.join();
        WinSetActiveWindow(HWND_DESKTOP, dlg);
    }
}

} // namespace
