// The open-addressing set behind a folder's name index: case-insensitive answers, the first of
// several case variants in byte order, and names erased and added again while the table grows
// (an erased slot must neither hide a name behind it nor answer for one).
#include "folded_name_set.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FoldedNameSet, AnswersIgnoringCaseWithTheFirstVariantInByteOrder) {
    cp::FoldedNameSet set;
    for (const char* name : {"readme.TXT", "README.txt", "Readme.txt", "other", "other"})
        set.Insert(name);
    EXPECT_EQ(set.Size(), 4u); // the same spelling twice is one name

    struct Case {
        const char* asked;
        bool present;
        const char* first;
    };
    const Case cases[] = {
        {"readme.txt", true, "README.txt"},
        {"README.TXT", true, "README.txt"},
        {"OTHER", true, "other"},
        {"readme.tx", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set.ContainsFolded(c.asked), c.present) << c.asked;
        const auto first = set.FirstFolded(c.asked);
        EXPECT_EQ(first.value_or(""), c.first) << c.asked;
    }

    set.Erase("README.txt");
    EXPECT_EQ(set.FirstFolded("readme.txt").value_or(""), "Readme.txt");
    set.Erase("readme.txt"); // no such spelling: nothing goes
    EXPECT_TRUE(set.ContainsFolded("README.TXT"));
    set.Erase("Readme.txt");
    set.Erase("readme.TXT");
    EXPECT_FALSE(set.ContainsFolded("readme.txt"));
}

TEST(FoldedNameSet, ErasedSlotsHideNothingWhileTheTableGrows) {
    cp::FoldedNameSet set;
    auto name = [](int i) { return "file" + std::to_string(i) + ".dat"; };
    for (int i = 0; i < 20000; ++i)
        set.Insert(name(i));
    for (int i = 0; i < 20000; i += 2)
        set.Erase(name(i));
    for (int i = 20000; i < 30000; ++i) // reuses erased slots, then grows again
        set.Insert(name(i));
    EXPECT_EQ(set.Size(), 20000u);
    for (int i = 0; i < 30000; ++i) {
        const bool present = i >= 20000 || i % 2 == 1;
        ASSERT_EQ(set.ContainsFolded(name(i)), present) << i;
        ASSERT_EQ(set.ContainsFolded("FILE" + std::to_string(i) + ".DAT"), present) << i;
    }
}

} // namespace
