// OS2_RECORD: a run driven through the input layer as a person would (clicks, an abandoned
// press, typing, a drop-down choice, a container double-click) is written as a script, and the
// script replayed on a fresh dialog reaches the same state.
#include "no_display.h"
#include "os2_pm.h"
#include "pm/desktop.h"
#include "pm/frame_window.h"
#include "pm/script_player.h"
#include "test_ids.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr ULONG ID_FOLDERS = 700;

// The recording is opened with the first message queue, so it is named before any test runs.
const fs::path gRecording =
    fs::temp_directory_path() / ("kv_record_replay_" + std::to_string(getpid()) + ".txt");
const bool gRecordingNamed = (setenv("OS2_RECORD", gRecording.c_str(), 1), true);

std::string gEntered; // the container row the dialog heard of last

MRESULT EXPENTRY FormProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == CN_ENTER) {
        auto* nre = static_cast<PNOTIFYRECORDENTER>(PVOIDFROMMP(mp2));
        if (nre && nre->pRecord) gEntered = nre->pRecord->pszName;
        return nullptr;
    }
    if (msg == WM_COMMAND) return nullptr; // stays open
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// What a run leaves behind, to compare the person's run with its replay.
struct EndState {
    std::string name, drive, entered;
    ULONG check = 0, radioB = 0;
    bool operator==(const EndState&) const = default;
};

class RecordReplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gRecordingNamed);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
    }
    void TearDown() override {
        if (dlg) WinDestroyWindow(dlg);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        fs::remove(gRecording);
    }
    void OpenForm() {
        if (dlg) WinDestroyWindow(dlg);
        gEntered.clear();
        dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, FormProc, 0, DLG_FORM, nullptr);
        ASSERT_NE(dlg, 0u);
        // Rows that hold numbers a machine of its own would show otherwise.
        for (const char* row : {"Drive C: 79152 megabytes free.", "Drive D: 500 megabytes free.",
                                "Drive E: 800 megabytes free."})
            WinSendDlgItemMsg(dlg, ID_LIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(row));
        HWND cnr = WinCreateWindow(dlg, WC_CONTAINER, "", WS_VISIBLE | WS_TABSTOP, 220, 10, 120, 80,
                                   dlg, HWND_TOP, ID_FOLDERS, nullptr, nullptr);
        auto* fi = static_cast<PFIELDINFO>(
            PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(1), nullptr)));
        fi->flData = CFA_STRING | CFA_LEFT;
        fi->offStruct = offsetof(RECORDCORE, pszName);
        FIELDINFOINSERT fii{sizeof fii, reinterpret_cast<PFIELDINFO>(CMA_FIRST), TRUE, 1};
        WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, fi, &fii);
        CNRINFO ci{};
        ci.cb = sizeof ci;
        ci.flWindowAttr = CV_DETAIL;
        WinSendMsg(cnr, CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR));
        static char names[][8] = {"..", "OS2", "APPS"};
        auto* recs = static_cast<PRECORDCORE>(
            PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMSHORT(3))));
        PRECORDCORE r = recs;
        for (auto& n : names) {
            r->pszIcon = r->pszName = r->pszText = n;
            r = r->preccNextRecord;
        }
        RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP,
                        3};
        WinSendMsg(cnr, CM_INSERTRECORD, recs, &ri);
        Dispatch();
    }
    void Dispatch() {
        QMSG q;
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
    }
    // A screen point at (x, y) of control id; negative values count from its right or top.
    display::Point At(ULONG id, LONG x, LONG y) {
        HWND h = WinWindowFromID(dlg, id);
        SWP swp;
        WinQueryWindowPos(h, &swp);
        POINTL p{x < 0 ? swp.cx + x : x, y < 0 ? swp.cy + y : y};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        return {static_cast<int>(p.x), static_cast<int>(p.y)};
    }
    display::Point Centre(ULONG id) {
        SWP swp;
        WinQueryWindowPos(WinWindowFromID(dlg, id), &swp);
        return At(id, swp.cx / 2, swp.cy / 2);
    }
    void Person(display::InputEvent::Kind kind, display::Point at = {}, int key = 0,
                std::uint8_t ch = 0, unsigned modifiers = 0) {
        display::InputEvent ev;
        ev.kind = kind;
        ev.modifiers = modifiers;
        ev.button = 1;
        ev.pos = at;
        ev.key = key;
        ev.ch = ch;
        pm::RouteInput(ev, true);
        Dispatch();
    }
    void Click(display::Point at) {
        Person(display::InputEvent::MouseDown, at);
        Person(display::InputEvent::MouseUp, at);
    }
    EndState State() {
        EndState s;
        char buf[64];
        WinQueryDlgItemText(dlg, ID_NAME, sizeof buf, buf);
        s.name = buf;
        WinQueryDlgItemText(dlg, ID_LIST, sizeof buf, buf);
        s.drive = buf;
        s.entered = gEntered;
        s.check = WinQueryButtonCheckstate(dlg, ID_CHECK);
        s.radioB = WinQueryButtonCheckstate(dlg, ID_RADIO_B);
        return s;
    }
    HAB hab = 0;
    HMQ hmq = 0;
    HWND dlg = 0;
};

TEST_F(RecordReplay, ARecordedRunReplaysToTheSameState) {
    using K = display::InputEvent;
    OpenForm();
    Click(Centre(ID_NAME));
    for (char c : std::string("E:\\APPS"))
        Person(K::Char, {}, 0, static_cast<std::uint8_t>(c));
    Person(K::KeyDown, {}, display::VkTab);
    // Keys with modifiers keep them.
    Person(K::KeyDown, {}, display::VkTab, 0, display::ModShift);
    Person(K::KeyDown, {}, display::VkTab);
    // Pressed on OK and abandoned: released elsewhere, nothing happened and nothing is written.
    Person(K::MouseDown, Centre(DID_OK));
    Person(K::MouseMove, Centre(ID_TEXT));
    Person(K::MouseUp, Centre(ID_TEXT));
    Click(Centre(ID_CHECK));
    Click(Centre(ID_RADIO_B));
    Click(At(ID_LIST, 10, -4));                             // the field opens the list
    Click(At(ID_LIST, 10, -40));                            // a row of the open list
    display::Point osTwo = At(ID_FOLDERS, 30, -4 - 2 * 18); // the row "OS2", below ".."
    Person(K::MouseDown, osTwo);
    Person(K::MouseUp, osTwo);
    Person(K::MouseDoubleClick, osTwo);
    Person(K::MouseUp, osTwo);
    // Closed from the title bar: the system menu's double click.
    pm::FrameLayout frame = pm::LayoutOfFrame(dlg);
    POINTL sys{(frame.sysMenu.xLeft + frame.sysMenu.xRight) / 2,
               (frame.sysMenu.yBottom + frame.sysMenu.yTop) / 2};
    WinMapWindowPoints(dlg, HWND_DESKTOP, &sys, 1);
    display::Point sysMenu{static_cast<int>(sys.x), static_cast<int>(sys.y)};
    Person(K::MouseDown, sysMenu);
    Person(K::MouseUp, sysMenu);
    Person(K::MouseDoubleClick, sysMenu);
    Person(K::MouseUp, sysMenu);
    EndState person = State();
    ASSERT_EQ(person.name, "E:\\APPS");
    ASSERT_EQ(person.check, 1u);
    ASSERT_FALSE(person.drive.empty());
    ASSERT_FALSE(person.entered.empty());

    std::ifstream in(gRecording);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(person.drive, "Drive D: 500 megabytes free.");
    EXPECT_EQ(person.entered, "OS2");
    // The drive row by its index, its text only a comment: it replays on any machine.
    EXPECT_EQ(text.str(), "type 501 \"E:\\APPS\"\nkey Tab\nkey Shift+Tab\nkey Tab\nclick 505\n"
                          "click 503\n# row 1 read \"Drive D: 500 megabytes free.\" when recorded\n"
                          "select 506 #1\nenter 700 \"OS2\"\nclose\n");

    OpenForm();
    std::string error;
    std::istringstream script(text.str());
    auto actions = display::ParseScript(script, error);
    ASSERT_TRUE(error.empty()) << error;
    for (const display::ScriptAction& a : actions) {
        std::string why;
        EXPECT_TRUE(pm::RunScriptAction(a, why)) << display::FormatScriptAction(a) << ": " << why;
        Dispatch();
    }
    EXPECT_EQ(State(), person);
}

} // namespace
