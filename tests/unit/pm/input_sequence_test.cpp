// Input sequences per control kind, through the input router as the host delivers them: what
// each press, move, release and key makes the control tell its dialog, and where the focus
// goes. Each case lists its steps and the notifications the dialog must see, in order.
#include "form_dialog_fixture.h"
#include "no_display.h"
#include "os2_pm.h"
#include "pm/desktop.h"
#include "test_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// These are globals because window procedures are plain functions. SetUp points them at the
// fixture's members, and while they are null Log drops every line.
std::vector<std::string>* gLog = nullptr;
std::map<HWND, PFNWP>* gOldProcs = nullptr;

void Log(const std::string& line) {
    if (gLog) gLog->push_back(line);
}

// Children are named by their id alone. Windows whose parent is the desktop get a "dlg" prefix, so
// a dialog with id 500 logs as "dlg500", and a null handle logs as "0".
std::string Name(HWND h) {
    if (!h) return "0";
    ULONG id = WinQueryWindowUShort(h, QWS_ID);
    return WinQueryWindow(h, QW_PARENT) == HWND_DESKTOP ? "dlg" + std::to_string(id)
                                                        : std::to_string(id);
}

// Logs WM_SETFOCUS and WM_ACTIVATE of a subclassed window, then lets it do its work.
MRESULT EXPENTRY Spy(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Logs "gain" when the low short of mp2 is nonzero and "lose" otherwise; WM_ACTIVATE reads mp1
    // the same way.
    if (msg == WM_SETFOCUS) Log("setfocus " + Name(hwnd) + (SHORT1FROMMP(mp2) ? " gain" : " lose"));
    if (msg == WM_ACTIVATE) Log("activate " + Name(hwnd) + (SHORT1FROMMP(mp1) ? " on" : " off"));
    // Every window subclassed with Spy must already have its original procedure stored in
    // gOldProcs, saved in SetUp or by the test that subclassed it.
    return (*gOldProcs)[hwnd](hwnd, msg, mp1, mp2);
}

// The dialog logs its commands and control notifications and stays open.
MRESULT EXPENTRY LoggingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // WM_COMMAND is answered here without reaching WinDefDlgProc, so OK and Cancel do not dismiss
    // the dialog and later cases keep running on it. Of WM_CONTROL, only BN_CLICKED is logged;
    // other notification codes are swallowed.
    switch (msg) {
    case WM_COMMAND:
        Log("command " + std::to_string(SHORT1FROMMP(mp1)));
        return nullptr;
    case WM_CONTROL:
        if (SHORT2FROMMP(mp1) == BN_CLICKED) Log("clicked " + std::to_string(SHORT1FROMMP(mp1)));
        return nullptr;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

class InputSequence : public FormDialogTest {
protected:
    // The base fixture loads the dialog with LoggingDlgProc instead of WinDefDlgProc.
    InputSequence() : FormDialogTest(LoggingDlgProc) {}
    void SetUp() override {
        FormDialogTest::SetUp();
        // The globals are set only after the base SetUp has loaded the dialog, so its creation
        // messages are not logged.
        gLog = &log;
        gOldProcs = &oldProcs;
        // Only these eight controls are spied, so focus messages of other controls never appear in
        // the expected lists.
        for (ULONG id :
             {ID_NAME, ID_RADIO_A, ID_RADIO_B, ID_CHECK, ID_LIST, ID_MLE, DID_OK, DID_CANCEL}) {
            HWND h = WinWindowFromID(dlg, id);
            oldProcs[h] = WinSubclassWindow(h, Spy);
        }
        // Shows and activates the dialog, then dispatches and clears the log, so the focus
        // messages of this activation appear in no case.
        WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        Dispatch();
        log.clear();
    }
    void TearDown() override {
        // The log is detached before the dialog is destroyed, so destruction messages are not
        // recorded. gOldProcs stays set until afterwards because Spy still forwards messages while
        // the controls are destroyed.
        gLog = nullptr;
        FormDialogTest::TearDown();
        gOldProcs = nullptr;
    }
    HWND Ctl(ULONG id) { return WinWindowFromID(dlg, id); }
    void Dispatch() {
        QMSG q;
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
    }
    // A screen point: the centre of control id moved by (dx, dy); id 0 is a point on the
    // dialog's background, away from every control.
    POINTL At(ULONG id, LONG dx = 0, LONG dy = 0) {
        POINTL p{0, 0};
        // The background point is 6 units in from the dialog's right edge and 40 above its bottom.
        // For a 300-wide dialog that is (294, 40) in dialog coordinates before mapping.
        if (id == 0) {
            SWP swp;
            WinQueryWindowPos(dlg, &swp);
            p = {swp.cx - 6, 40};
            WinMapWindowPoints(dlg, HWND_DESKTOP, &p, 1);
            return p;
        }
        SWP swp;
        WinQueryWindowPos(Ctl(id), &swp);
        // The offsets apply in the control's own coordinates before mapping. With dy = 40, the
        // point lies 40 units above the check box's centre.
        p = {swp.cx / 2 + dx, swp.cy / 2 + dy};
        WinMapWindowPoints(Ctl(id), HWND_DESKTOP, &p, 1);
        return p;
    }
    // Only routes the event; callers decide when to dispatch.
    void Mouse(display::InputEvent::Kind kind, POINTL p) {
        display::InputEvent ev;
        ev.kind = kind;
        ev.button = 1;
        ev.pos = {static_cast<int>(p.x), static_cast<int>(p.y)};
        pm::RouteInput(ev, true);
    }
    // Dispatches at once, so the focus can be read as soon as Key returns.
    void Key(int vk, unsigned modifiers = 0) {
        display::InputEvent ev;
        ev.kind = display::InputEvent::KeyDown;
        ev.key = vk;
        ev.modifiers = modifiers;
        pm::RouteInput(ev, true);
        Dispatch();
    }
    // Routes every character before a single dispatch. An empty string routes nothing but still
    // dispatches.
    void Type(const std::string& text) {
        for (char c : text) {
            display::InputEvent ev;
            ev.kind = display::InputEvent::Char;
            ev.ch = static_cast<std::uint8_t>(c);
            pm::RouteInput(ev, true);
        }
        Dispatch();
    }
    ULONG FocusId() { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); }
    // Presses Tab steps times and records the focus id after each press. From the entry field,
    // seven presses visit every stop and come back to it.
    std::vector<ULONG> TabCycle(int steps) {
        std::vector<ULONG> ids;
        for (int i = 0; i < steps; ++i) {
            Key(display::VkTab);
            ids.push_back(FocusId());
        }
        return ids;
    }

    std::vector<std::string> log;
    std::map<HWND, PFNWP> oldProcs;
};

// One mouse step: press, move or release at a control (dispatching what it caused, as a
// person's hand is slower than the queue) or, with `fast`, all queued before any dispatch.
struct MouseStep {
    display::InputEvent::Kind kind;
    ULONG id;    // 0: the dialog's background
    LONG dx = 0; // from the control's centre
    LONG dy = 0;
};

// One scripted mouse sequence; expected holds the log lines the dialog must record, in order.
struct MouseCase {
    const char* what;
    ULONG disabled; // a control disabled before the sequence, 0 for none
    // When true, every step is routed before any dispatch.
    bool fast;
    std::vector<MouseStep> steps;
    std::vector<std::string> expected;
};

using K = display::InputEvent;

// Every case starts with the focus on the entry field (501).
const MouseCase kMouseCases[] = {
    {"push button: press and release on it",
     0,
     false,
     {{K::MouseDown, DID_OK}, {K::MouseUp, DID_OK}},
     {"setfocus 501 lose", "setfocus 1 gain", "command 1"}},
    {"push button: press, move off, release off",
     0,
     false,
     {{K::MouseDown, DID_OK}, {K::MouseMove, 0}, {K::MouseUp, 0}},
     {"setfocus 501 lose", "setfocus 1 gain"}},
    {"push button: the same, faster than the queue",
     0,
     true,
     {{K::MouseDown, DID_OK}, {K::MouseMove, 0}, {K::MouseUp, 0}},
     {"setfocus 501 lose", "setfocus 1 gain"}},
    {"push button: off and back on before the release",
     0,
     false,
     {{K::MouseDown, DID_OK}, {K::MouseMove, 0}, {K::MouseMove, DID_OK}, {K::MouseUp, DID_OK}},
     {"setfocus 501 lose", "setfocus 1 gain", "command 1"}},
    {"push button: pressed on another, released on it",
     0,
     false,
     {{K::MouseDown, DID_CANCEL}, {K::MouseMove, DID_OK}, {K::MouseUp, DID_OK}},
     {"setfocus 501 lose", "setfocus 2 gain"}},
    {"push button: pressed on the background, released on it",
     0,
     false,
     {{K::MouseDown, 0}, {K::MouseMove, DID_OK}, {K::MouseUp, DID_OK}},
     {}},
    {"push button: disabled", DID_OK, false, {{K::MouseDown, DID_OK}, {K::MouseUp, DID_OK}}, {}},
    {"check box: press and release on it",
     0,
     false,
     {{K::MouseDown, ID_CHECK}, {K::MouseUp, ID_CHECK}},
     {"setfocus 501 lose", "setfocus 505 gain", "clicked 505"}},
    {"check box: release off it",
     0,
     false,
     {{K::MouseDown, ID_CHECK}, {K::MouseMove, ID_CHECK, 0, 40}, {K::MouseUp, ID_CHECK, 0, 40}},
     {"setfocus 501 lose", "setfocus 505 gain"}},
    {"check box: disabled",
     ID_CHECK,
     false,
     {{K::MouseDown, ID_CHECK}, {K::MouseUp, ID_CHECK}},
     {}},
    {"radio button: press and release on it",
     0,
     false,
     {{K::MouseDown, ID_RADIO_B}, {K::MouseUp, ID_RADIO_B}},
     {"setfocus 501 lose", "setfocus 503 gain", "clicked 503"}},
    {"radio button: release on its neighbour",
     0,
     false,
     {{K::MouseDown, ID_RADIO_B}, {K::MouseMove, ID_RADIO_A}, {K::MouseUp, ID_RADIO_A}},
     {"setfocus 501 lose", "setfocus 503 gain"}},
};

// Each case starts from the same state: focus on the entry field, all three buttons unchecked, and
// at most one control disabled. Dispatching and clearing the log next keeps that setup out of the
// comparison.
TEST_F(InputSequence, MouseOnButtons) {
    for (const MouseCase& c : kMouseCases) {
        SCOPED_TRACE(c.what);
        WinSetFocus(HWND_DESKTOP, Ctl(ID_NAME));
        WinCheckButton(dlg, ID_CHECK, 0);
        WinCheckButton(dlg, ID_RADIO_A, 0);
        WinCheckButton(dlg, ID_RADIO_B, 0);
        if (c.disabled) WinEnableWindow(Ctl(c.disabled), FALSE);
        Dispatch();
        log.clear();
        for (const MouseStep& s : c.steps) {
            Mouse(s.kind, At(s.id, s.dx, s.dy));
            // Slow cases handle each step's messages before routing the next event. Fast cases
            // leave everything queued for the dispatch after the loop.
            if (!c.fast) Dispatch();
        }
        Dispatch();
        EXPECT_EQ(log, c.expected);
        // However the sequence ends, no window may keep the mouse capture.
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u) << "the release ends the capture";
        // No button may stay drawn pressed after any case, including the releases made off the
        // button.
        for (ULONG id : {DID_OK, DID_CANCEL, ID_CHECK})
            EXPECT_FALSE(SHORT1FROMMR(WinSendMsg(Ctl(id), BM_QUERYHILITE, nullptr, nullptr)));
        // Re-enabled so that the next case starts with every control enabled.
        if (c.disabled) WinEnableWindow(Ctl(c.disabled), TRUE);
    }
}

// Press on OK: it is highlighted and holds the capture. Leaving it drops the highlight, and
// returning to (3, 2) off its centre restores it. The final move and release off the button are
// queued together before dispatch.
TEST_F(InputSequence, PressedLookFollowsThePointer) {
    auto hilite = [&] {
        return SHORT1FROMMR(WinSendMsg(Ctl(DID_OK), BM_QUERYHILITE, nullptr, nullptr));
    };
    Mouse(K::MouseDown, At(DID_OK));
    Dispatch();
    EXPECT_TRUE(hilite());
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), Ctl(DID_OK));
    Mouse(K::MouseMove, At(0));
    Dispatch();
    EXPECT_FALSE(hilite());
    Mouse(K::MouseMove, At(DID_OK, 3, 2));
    Dispatch();
    EXPECT_TRUE(hilite());
    Mouse(K::MouseMove, At(0));
    Mouse(K::MouseUp, At(0));
    Dispatch();
    EXPECT_FALSE(hilite());
    // A release away from the button must not produce OK's command (id 1).
    EXPECT_EQ(std::count(log.begin(), log.end(), "command 1"), 0);
}

struct KeyCase {
    const char* what;
    ULONG focus;    // control given the focus first
    ULONG disabled; // then disabled (0: none)
    std::string typed;
    int vk; // then this key (0: none)
    std::vector<std::string> expected;
    std::string nameText; // the entry field's text afterwards
};

// Disabling happens after the log is cleared, so the focus move it causes is part of each expected
// list.
const KeyCase kKeyCases[] = {
    {"entry field: characters", ID_NAME, 0, "C:\\X", 0, {}, "C:\\X"},
    {"entry field: disabled, focus moves to the next tab stop",
     ID_NAME,
     ID_NAME,
     "abc",
     0,
     {"setfocus 501 lose", "setfocus 502 gain"},
     "old"},
    {"check box: Space", ID_CHECK, 0, "", display::VkSpace, {"clicked 505"}, "old"},
    {"check box: disabled, Space goes nowhere",
     ID_CHECK,
     ID_CHECK,
     "",
     display::VkSpace,
     {"setfocus 505 lose", "setfocus 506 gain"},
     "old"},
    {"push button: Space", DID_CANCEL, 0, "", display::VkSpace, {"command 2"}, "old"},
    {"push button: Enter on the focused button",
     DID_CANCEL,
     0,
     "",
     display::VkEnter,
     {"command 2"},
     "old"},
    {"radio button: Down moves and checks within the group",
     ID_RADIO_A,
     0,
     "",
     display::VkDown,
     {"setfocus 502 lose", "setfocus 503 gain", "clicked 503"},
     "old"},
};

// Each case resets the entry text to "old", unchecks the box and sets the focus. It then
// dispatches and clears the log, and only after that disables, types and presses the key.
TEST_F(InputSequence, KeysOnEnabledAndDisabledControls) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.what);
        WinSetWindowText(Ctl(ID_NAME), "old");
        WinCheckButton(dlg, ID_CHECK, 0);
        // An assert, so the test stops at the first case whose control refuses the focus.
        ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, Ctl(c.focus)));
        Dispatch();
        log.clear();
        if (c.disabled) WinEnableWindow(Ctl(c.disabled), FALSE);
        Dispatch();
        Type(c.typed);
        if (c.vk) Key(c.vk);
        EXPECT_EQ(log, c.expected);
        // 32 bytes leave room for "C:\X" or "old" with its terminator.
        char buf[32];
        WinQueryWindowText(Ctl(ID_NAME), sizeof buf, buf);
        EXPECT_EQ(std::string(buf), c.nameText);
        // A disabled control must have lost the focus; it is re-enabled for the next case.
        if (c.disabled) {
            EXPECT_NE(WinQueryFocus(HWND_DESKTOP), Ctl(c.disabled));
            WinEnableWindow(Ctl(c.disabled), TRUE);
        }
    }
}

TEST_F(InputSequence, HiddenFocusControlGivesUpTheFocus) {
    // Hidden by WinShowWindow, or by moving it to the object window as the wizard does.
    WinSetFocus(HWND_DESKTOP, Ctl(ID_NAME));
    WinShowWindow(Ctl(ID_NAME), FALSE);
    // After the entry field is hidden, the focus goes to the next tab stop, radio button A.
    EXPECT_EQ(FocusId(), static_cast<ULONG>(ID_RADIO_A));
    HWND list = Ctl(ID_LIST);
    WinSetFocus(HWND_DESKTOP, list);
    // Reparenting the focused list to the object window must also move the focus back into the
    // dialog.
    WinSetParent(list, HWND_OBJECT, FALSE);
    HWND now = WinQueryFocus(HWND_DESKTOP);
    EXPECT_NE(now, list);
    // The new focus must be a child of the dialog that is enabled and visible.
    EXPECT_EQ(WinQueryWindow(now, QW_PARENT), dlg);
    EXPECT_TRUE(WinIsWindowEnabled(now) && WinIsWindowVisible(now));
}

TEST_F(InputSequence, DisabledControlRefusesTheFocus) {
    WinEnableWindow(Ctl(ID_CHECK), FALSE);
    EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, Ctl(ID_CHECK)));
    WinShowWindow(Ctl(DID_OK), FALSE);
    EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, Ctl(DID_OK)));
}

TEST_F(InputSequence, TabVisitsEachGroupOnceInTemplateOrder) {
    // Checking B makes the group's stop B rather than A.
    WinCheckButton(dlg, ID_RADIO_B, 1);
    WinSetFocus(HWND_DESKTOP, Ctl(ID_NAME));
    // A radio group is one stop, entered at its checked button (or its first).
    const std::vector<ULONG> forward{ID_RADIO_B, ID_OTHER_A, ID_LIST, ID_MLE,
                                     DID_OK,     DID_CANCEL, ID_NAME};
    EXPECT_EQ(TabCycle(7), forward);
    // Shift+Tab from the list goes back through the same stops in reverse.
    WinSetFocus(HWND_DESKTOP, Ctl(ID_LIST));
    Key(display::VkTab, display::ModShift);
    EXPECT_EQ(FocusId(), static_cast<ULONG>(ID_OTHER_A));
    Key(display::VkTab, display::ModShift);
    EXPECT_EQ(FocusId(), static_cast<ULONG>(ID_RADIO_B));
    Key(display::VkTab, display::ModShift);
    EXPECT_EQ(FocusId(), static_cast<ULONG>(ID_NAME));
    // Opening and closing the drop-down list changes nothing in the order.
    Mouse(K::MouseDown, At(ID_LIST, 0, 100));
    Dispatch();
    HWND list = Ctl(ID_LIST);
    SWP swp;
    WinQueryWindowPos(list, &swp);
    POINTL field{swp.cx / 4, swp.cy - 4};
    WinMapWindowPoints(list, HWND_DESKTOP, &field, 1);
    Mouse(K::MouseDown, field);
    Mouse(K::MouseUp, field);
    Dispatch();
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(list, CBM_ISLISTSHOWING, nullptr, nullptr)));
    // Tab while the list is open must close it and move on.
    Key(display::VkTab);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(list, CBM_ISLISTSHOWING, nullptr, nullptr)))
        << "the list closes when the focus leaves it";
    // After the list has been opened and closed, seven Tabs from the entry field must give the
    // same order as before.
    WinSetFocus(HWND_DESKTOP, Ctl(ID_NAME));
    EXPECT_EQ(TabCycle(7), forward);
}

TEST_F(InputSequence, EntryFieldSelectsItsTextWhenTabbedInto) {
    WinSetWindowText(Ctl(ID_NAME), "C:\\ORV");
    WinSetFocus(HWND_DESKTOP, Ctl(DID_CANCEL));
    Key(display::VkTab);
    ASSERT_EQ(FocusId(), static_cast<ULONG>(ID_NAME));
    MRESULT sel = WinSendMsg(Ctl(ID_NAME), EM_QUERYSEL, nullptr, nullptr);
    EXPECT_EQ(SHORT1FROMMR(sel), 0);
    // "C:\ORV" has six characters, so a selection from 0 to 6 covers the whole text; typing then
    // replaces it, leaving "D:\".
    EXPECT_EQ(SHORT2FROMMR(sel), 6);
    Type("D:\\");
    char buf[16];
    WinQueryWindowText(Ctl(ID_NAME), sizeof buf, buf);
    EXPECT_STREQ(buf, "D:\\");
}

TEST_F(InputSequence, FocusAndActivationMessagesComeInPmOrder) {
    WinSetFocus(HWND_DESKTOP, Ctl(ID_NAME));
    // A second copy of the form under WinDefDlgProc. Its id is changed to 600 so it logs as
    // "dlg600", and Spy is put on both dialog frames.
    HWND other = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, 0, DLG_FORM, nullptr);
    WinSetWindowUShort(other, QWS_ID, 600);
    oldProcs[other] = WinSubclassWindow(other, Spy);
    oldProcs[dlg] = WinSubclassWindow(dlg, Spy);
    Dispatch();
    log.clear();
    // Activating the first dialog must deactivate the other first, then activate it, then give the
    // focus back to the entry field.
    WinSetActiveWindow(HWND_DESKTOP, dlg);
    Dispatch();
    // Back to the control that had the focus.
    EXPECT_EQ(log, (std::vector<std::string>{"activate dlg600 off", "activate dlg500 on",
                                             "setfocus 501 gain"}));
    log.clear();
    // Activating the other dialog must take the focus away before the first dialog is deactivated.
    WinSetActiveWindow(HWND_DESKTOP, other);
    Dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"setfocus 501 lose", "activate dlg500 off",
                                             "activate dlg600 on"}));
    // Restores the first dialog's own procedure before the second dialog is destroyed.
    WinSubclassWindow(dlg, oldProcs[dlg]);
    WinDestroyWindow(other);
}

// A dialog that shows and activates itself while it initialises.
MRESULT EXPENTRY SelfShowingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        // Returns FALSE, so the dialog's default focus choice applies; the case expects the entry
        // field.
        return MRFROMLONG(FALSE);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// A dialog that puts the focus on its drop-down list itself and says so.
MRESULT EXPENTRY OwnFocusProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, ID_LIST));
        // Returns TRUE after setting the focus itself, and the case expects the focus to stay on
        // the drop-down list.
        return MRFROMLONG(TRUE);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// A dialog that disables its first tab stop while it initialises.
MRESULT EXPENTRY DisablingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The entry field is disabled before the dialog picks its focus, so the case expects the next
    // tab stop, radio button A.
    if (msg == WM_INITDLG) WinEnableWindow(WinWindowFromID(hwnd, ID_NAME), FALSE);
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(InputSequence, DialogOpensWithAFocusedControl) {
    struct {
        PFNWP proc;
        ULONG focus;
    } cases[] = {{SelfShowingProc, ID_NAME}, {OwnFocusProc, ID_LIST}, {DisablingProc, ID_RADIO_A}};
    for (auto& c : cases) {
        HWND d = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, c.proc, 0, DLG_FORM, nullptr);
        ASSERT_NE(d, 0u);
        // Each dialog is shown and activated after loading, and the focus is read at once, with no
        // dispatch between.
        WinSetWindowPos(d, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(d, c.focus));
        WinDestroyWindow(d);
    }
}

} // namespace
