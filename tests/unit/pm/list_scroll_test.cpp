// Lists longer than their window: the selection stays in view, the scroll bar and the mouse
// wheel scroll them, in a list box and in an open drop-down list.
#include "form_dialog_fixture.h"
#include "no_display.h"
#include "os2_pm.h"
#include "pm/desktop.h"
#include "test_ids.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ListScroll : public FormDialogTest {
protected:
    void SetUp() override {
        FormDialogTest::SetUp();
        box = WinCreateWindow(dlg, WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 60, dlg,
                              HWND_TOP, 600, nullptr, nullptr);
        ASSERT_NE(box, 0u);
        combo = WinWindowFromID(dlg, ID_LIST);
        for (int i = 0; i < 30; ++i) {
            std::string row = "Row " + std::to_string(i);
            WinSendMsg(box, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(row.c_str()));
            WinSendMsg(combo, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(row.c_str()));
        }
    }
    void Dispatch() {
        QMSG q;
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
    }
    SHORT Top(HWND h) { return SHORT1FROMMR(WinSendMsg(h, LM_QUERYTOPINDEX, nullptr, nullptr)); }
    SHORT Selected(HWND h) {
        return SHORT1FROMMR(WinSendMsg(h, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr));
    }
    void Key(int vk) {
        display::InputEvent ev;
        ev.kind = display::InputEvent::KeyDown;
        ev.key = vk;
        pm::RouteInput(ev, true);
        Dispatch();
    }
    // A screen point at (x, y) of window h, negative values from its right or top edge.
    display::Point At(HWND h, LONG x, LONG y) {
        SWP swp;
        WinQueryWindowPos(h, &swp);
        POINTL p{x < 0 ? swp.cx + x : x, y < 0 ? swp.cy + y : y};
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        return {static_cast<int>(p.x), static_cast<int>(p.y)};
    }
    void Route(display::InputEvent::Kind kind, display::Point at, int wheel = 0) {
        display::InputEvent ev;
        ev.kind = kind;
        ev.button = 1;
        ev.pos = at;
        ev.wheel = wheel;
        pm::RouteInput(ev, true);
    }
    void Click(display::Point at) {
        Route(display::InputEvent::MouseDown, at);
        Route(display::InputEvent::MouseUp, at);
        Dispatch();
    }
    HWND box = 0, combo = 0;
};

TEST_F(ListScroll, KeysKeepTheSelectionInViewOfAListBox) {
    WinSetFocus(HWND_DESKTOP, box);
    Key(display::VkEnd);
    EXPECT_EQ(Selected(box), 29);
    EXPECT_GT(Top(box), 20);
    Key(display::VkHome);
    EXPECT_EQ(Top(box), 0);
    Key(display::VkPageDown);
    SHORT page = Selected(box);
    EXPECT_GT(page, 1);
    Key(display::VkPageDown);
    EXPECT_EQ(Selected(box), 2 * page);
    EXPECT_GT(Top(box), 0);
}

TEST_F(ListScroll, ScrollBarAndWheelScrollAListBox) {
    Click(At(box, -4, 5)); // the down arrow at the bottom of the bar
    EXPECT_EQ(Top(box), 1);
    EXPECT_EQ(Selected(box), LIT_NONE) << "the bar scrolls without choosing";
    Click(At(box, -4, -5)); // the up arrow
    EXPECT_EQ(Top(box), 0);
    Route(display::InputEvent::Wheel, At(box, 20, 20), -2); // two notches towards the person
    Dispatch();
    EXPECT_EQ(Top(box), 6);
    Route(display::InputEvent::Wheel, At(box, 20, 20), 1);
    Dispatch();
    EXPECT_EQ(Top(box), 3);
}

TEST_F(ListScroll, OpenDropDownScrollsAndStaysOpenUntilARowIsChosen) {
    Click(At(combo, 10, -4)); // the field opens the list
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr)));
    Click(At(combo, -4, 4)); // the list's down arrow
    EXPECT_EQ(Top(combo), 1);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr)));
    Route(display::InputEvent::Wheel, At(combo, 10, 10), -1);
    Dispatch();
    EXPECT_EQ(Top(combo), 4);
    Click(At(combo, 10, 4)); // the lowest row shown
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr)));
    EXPECT_GT(Selected(combo), 4);
    char text[32];
    WinQueryWindowText(combo, sizeof text, text);
    EXPECT_EQ(std::string(text), "Row " + std::to_string(Selected(combo)));
    Key(display::VkEnd);
    EXPECT_EQ(Selected(combo), 29);
}

// A person quicker than the program: the click on a row arrives before the click that opens the
// list has been handled, and still reaches the row.
TEST_F(ListScroll, ClickQueuedBehindTheOpeningClickReachesTheOpenList) {
    display::Point field = At(combo, 10, -4), row = At(combo, 10, 4);
    Route(display::InputEvent::MouseDown, field);
    Route(display::InputEvent::MouseUp, field);
    Route(display::InputEvent::MouseDown, row);
    Route(display::InputEvent::MouseUp, row);
    Dispatch();
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, nullptr, nullptr)));
    EXPECT_GT(Selected(combo), 0) << "a row near the bottom of the open list was chosen";
}

} // namespace
