// WinDrawText with DT_QUERYEXTENT measures one line at a time, as PM does: the characters the
// line takes (with the spaces or line break after it) and the line's extent.
#include "form_dialog_fixture.h"
#include "no_display.h"
#include "os2_pm.h"
#include "test_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TextExtent : public FormDialogTest {
protected:
    void SetUp() override {
        FormDialogTest::SetUp();
        ps = WinGetPS(WinWindowFromID(dlg, ID_TEXT));
        ASSERT_NE(ps, 0u);
    }
    void TearDown() override {
        EXPECT_TRUE(WinReleasePS(ps));
        FormDialogTest::TearDown();
    }
    // The characters each line takes in a box width pixels wide.
    std::vector<LONG> Lines(const std::string& text, LONG width, RECTL* first = nullptr) {
        std::vector<LONG> used;
        for (std::size_t at = 0; at < text.size();) {
            RECTL r{0, 0, width, 1000};
            LONG n = WinDrawText(ps, static_cast<LONG>(text.size() - at), text.c_str() + at, &r, 0,
                                 0, DT_QUERYEXTENT | DT_WORDBREAK | DT_TOP);
            if (n <= 0) break;
            if (first && used.empty()) *first = r;
            used.push_back(n);
            at += static_cast<std::size_t>(n);
        }
        return used;
    }
    HPS ps = 0;
};

TEST_F(TextExtent, LineByLine) {
    RECTL alphaBeta{};
    ASSERT_EQ(Lines("alpha beta", 1000, &alphaBeta), (std::vector<LONG>{10}));
    // The extent is one line from the top of the box, as wide as the text.
    EXPECT_EQ(alphaBeta.xLeft, 0);
    EXPECT_EQ(alphaBeta.yTop, 1000);
    EXPECT_GT(alphaBeta.yTop - alphaBeta.yBottom, 0);
    const LONG width = alphaBeta.xRight - alphaBeta.xLeft;
    EXPECT_GT(width, 0);
    // In a box just as wide, the next word goes to a line of its own; the space goes with
    // the first line.
    EXPECT_EQ(Lines("alpha beta gamma", width), (std::vector<LONG>{11, 5}));
    // A line break always ends a line and is taken with it.
    EXPECT_EQ(Lines("first\r\nsecond\nthird", 1000), (std::vector<LONG>{7, 7, 5}));
    // A released presentation space measures nothing.
    HPS gone = WinGetPS(WinWindowFromID(dlg, ID_TEXT));
    ASSERT_TRUE(WinReleasePS(gone));
    RECTL r{0, 0, 100, 100};
    EXPECT_EQ(WinDrawText(gone, -1, "text", &r, 0, 0, DT_QUERYEXTENT), 0);
}

} // namespace
