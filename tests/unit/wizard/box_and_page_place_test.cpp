// Where the wizard's windows stand: a page takes the place of the page before, and the
// question box grows upward for a question longer than its text area.
#include "installer_ids.h"
#include "message_boxes.h"
#include "os2_pm.h"
#include "page_layout.h"
#include "wizard_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

[[maybe_unused]] const bool noDisplay = (setenv("OS2_DISPLAY", "none", 1), true);

TEST(PagePlace, ALaterPageKeepsThePlaceOfThePageBefore) {
    PageGeometry g;
    g.titleX = 126;
    g.titleY = 339;
    g.titleWidth = 360;
    g.titleBarHeight = 20;
    g.separatorY = 40;
    g.pictureWidth = 100;
    g.pictureHeight = 275;
    g.screenWidth = 1024;
    g.screenHeight = 768;
    const PagePlacement centred = PlacePage(g);
    EXPECT_EQ(centred.x, 262);
    EXPECT_EQ(centred.y, 189);
    // Moved by the person, also partly off the screen: the next page stands there too.
    for (auto [x, y] : {std::pair<LONG, LONG>{40, 300}, {-120, 500}, {262, 189}}) {
        g.hasKeptPosition = true;
        g.keptX = x;
        g.keptY = y;
        PagePlacement kept = PlacePage(g);
        EXPECT_EQ(kept.x, x);
        EXPECT_EQ(kept.y, y);
        EXPECT_EQ(kept.width, centred.width);
        EXPECT_EQ(kept.height, centred.height);
        EXPECT_EQ(kept.titleY, centred.titleY);
    }
}

struct ShownBox {
    SWP frame{}, text{}, yes{};
    LONG linesHeight = 0; // what the question needs, measured line by line
};

// Asks the question on a thread of its own, measures the box while it is up, answers No.
ShownBox AskAndMeasure(const std::string& question) {
    ShownBox shown;
    std::atomic<int> answer{-1};
    std::thread asker([&] {
        HAB h = WinInitialize(0);
        HMQ q = WinCreateMsgQueue(h, 0);
        answer = QuestionBox("%s", question.c_str());
        WinDestroyMsgQueue(q);
        WinTerminate(h);
    });
    HWND box = 0;
    for (int i = 0; i < 500 && !box; ++i) {
        HWND a = WinQueryActiveWindow(HWND_DESKTOP);
        if (a && WinWindowFromID(a, ID_QUESTION_TEXT))
            box = a;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (box) {
        HWND text = WinWindowFromID(box, ID_QUESTION_TEXT);
        WinQueryWindowPos(box, &shown.frame);
        WinQueryWindowPos(text, &shown.text);
        WinQueryWindowPos(WinWindowFromID(box, ID_QUESTION_YES), &shown.yes);
        HPS ps = WinGetPS(text);
        for (const char* rest = question.c_str(); *rest;) {
            RECTL line{0, 0, shown.text.cx, 10000};
            LONG used = WinDrawText(ps, -1, rest, &line, 0, 0, DT_QUERYEXTENT | DT_WORDBREAK);
            if (used <= 0) break;
            shown.linesHeight += line.yTop - line.yBottom;
            rest += used;
        }
        WinReleasePS(ps);
        WinPostMsg(box, WM_COMMAND, MPFROMSHORT(ID_QUESTION_NO), MPFROM2SHORT(CMDSRC_OTHER, 0));
    }
    asker.join();
    EXPECT_NE(box, 0u) << "no question box";
    EXPECT_EQ(answer.load(), AnswerNo);
    return shown;
}

TEST(QuestionBoxSize, ALongQuestionMakesTheBoxTallerAndStaysBelowTheTitleBar) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WizardWindow = NULLHANDLE;
    const std::string destination =
        "C:\\A-RATHER-LONG-FOLDER-NAME\\WITH-MORE-FOLDERS-BELOW\\AND-STILL-MORE\\ORAVEL\\QZOPTION";
    const ShownBox small = AskAndMeasure("Replace C:\\ORV\\qzoption.exe (newer: 2026-12-01)?");
    const ShownBox large = AskAndMeasure("The file " + destination +
                                         "\\qzoption.exe already exists and is newer than the "
                                         "one being installed. Replace it with the older one?");
    const LONG titleBar = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    for (const ShownBox* b : {&small, &large}) {
        // Every line fits the text area, which lies below the title bar and above the buttons.
        EXPECT_GE(b->text.cy, b->linesHeight);
        EXPECT_LE(b->text.y + b->text.cy, b->frame.cy - titleBar);
        EXPECT_GE(b->text.y, b->yes.y + b->yes.cy);
    }
    EXPECT_GT(large.linesHeight, small.text.cy) << "the long question needs more room";
    EXPECT_GT(large.frame.cy, small.frame.cy);
    EXPECT_EQ(large.frame.cx, small.frame.cx);
    // It grew upward: the buttons and the text's lower edge stay where the template has them,
    // and the gap between the text and the title bar stays the same.
    EXPECT_EQ(large.yes.y, small.yes.y);
    EXPECT_EQ(large.text.y, small.text.y);
    EXPECT_EQ(large.frame.cy - (large.text.y + large.text.cy),
              small.frame.cy - (small.text.y + small.text.cy));
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
