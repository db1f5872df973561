// The progress bar's arithmetic.
#include "progress_page.h"

#include <gtest/gtest.h>

namespace {

TEST(Progress, ArmStandsOnePixelBeforeTheFilledPartEnds) {
    struct Case {
        LONG length, done, total, arm;
    } cases[] = {
        {188, 0, 0, -1},                    // no members: one pixel before the bar
        {188, 0, 3, -1},   {188, 1, 3, 61}, // 62.67 truncated, minus one
        {188, 2, 3, 124},                   // 125.33
        {188, 3, 3, 187},                   // the last pixel
        {300, 7, 10, 209}, {0, 1, 3, -1},   // the bar's length not known yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.done << "/" << c.total << " of " << c.length);
        EXPECT_EQ(ProgressArmPosition(c.length, c.done, c.total), c.arm);
    }
}

} // namespace
