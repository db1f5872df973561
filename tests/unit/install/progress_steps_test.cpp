// How often the extraction tells the wizard's page about members: every member of a small
// package; for a large one, each thousandth until the page has measured its bar, then each
// count that moves the arm; always the last member.
#include "progress_steps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<long> Told(long total, long members, long barLength = 0) {
    ProgressSteps steps;
    std::vector<long> told;
    for (long done = 1; done <= members; ++done)
        if (steps.Due(done, total, barLength)) told.push_back(done);
    return told;
}

TEST(ProgressSteps, SmallPackagesTellEveryMember) {
    for (long total : {1L, 3L, 8L, 999L, 1000L}) {
        SCOPED_TRACE(total);
        const std::vector<long> told = Told(total, total);
        ASSERT_EQ(told.size(), static_cast<std::size_t>(total));
        EXPECT_EQ(told.back(), total);
    }
}

TEST(ProgressSteps, LargePackagesTellEachThousandthAndTheLast) {
    struct Case {
        long total, told, first, second;
    };
    const Case cases[] = {
        {100000, 1001, 1, 100}, // the first member, then every hundredth
        {5000, 1001, 1, 5},
        {2500, 1001, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const std::vector<long> told = Told(c.total, c.total);
        EXPECT_EQ(told.size(), static_cast<std::size_t>(c.told));
        EXPECT_EQ(told[0], c.first);
        EXPECT_EQ(told[1], c.second);
        EXPECT_EQ(told.back(), c.total); // the bar ends exactly at the last member
    }
}

TEST(ProgressSteps, OnAMeasuredBarEachCountThatMovesTheArmIsToldAndNoOther) {
    struct Case {
        long total, barLength;
    };
    const Case cases[] = {{100000, 330}, {1000, 330}, {331, 330}, {7, 330}, {99999, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " on " << c.barLength);
        ProgressSteps steps;
        std::size_t told = 0;
        for (long done = 1; done <= c.total; ++done) {
            const bool moves = done == 1 || BarPixelsFilled(c.barLength, done, c.total) !=
                                                BarPixelsFilled(c.barLength, done - 1, c.total);
            ASSERT_EQ(steps.Due(done, c.total, c.barLength), moves) << done;
            told += moves;
        }
        EXPECT_LE(told, static_cast<std::size_t>(c.barLength) + 1);
        EXPECT_EQ(BarPixelsFilled(c.barLength, c.total, c.total), c.barLength);
    }
    // The bar measured while the package runs: from thousandths to pixels, nothing lost.
    ProgressSteps steps;
    EXPECT_TRUE(steps.Due(1, 100000, 0));
    EXPECT_FALSE(steps.Due(2, 100000, 330)); // still the first pixel
    EXPECT_TRUE(steps.Due(100000, 100000, 330));
}

TEST(ProgressSteps, MoreMembersThanCountedOrNoCountStillMoveOn) {
    // A package holding more members than its marker says is not left without news.
    EXPECT_EQ(Told(10, 20).size(), 20u);
    EXPECT_EQ(Told(0, 5).size(), 5u);
    EXPECT_EQ(Told(0, 5, 330).size(), 5u);
}

} // namespace
