// The destination browser's path steps and what Next keeps of the entry field.
#include "browse_path.h"
#include "own_process.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowsePath, StartsAtTheRootOfC) {
    // The value the program starts with, in a process where no page has moved it yet.
    if (kvtest::RanInOwnProcess()) return;
    EXPECT_EQ(BrowsePath.substr(0, 3), "C:\\");
}

TEST(BrowsePath, SearchMaskAfterRootAndDirectory) {
    EXPECT_EQ(SearchMask("C:\\"), "C:\\*");
    EXPECT_EQ(SearchMask("C:\\OS2"), "C:\\OS2\\*");
}

TEST(BrowsePath, UpCutsAtTheLastBackslashAndKeepsTheRootsBackslash) {
    EXPECT_EQ(PathUp("C:\\OS2\\APPS"), "C:\\OS2");
    EXPECT_EQ(PathUp("C:\\OS2"), "C:\\");
    EXPECT_EQ(PathUp("C:\\"), "C:\\");
    EXPECT_EQ(PathUp("C:"), "C:"); // nothing to cut
}

TEST(BrowsePath, IntoAddsOneBackslash) {
    EXPECT_EQ(PathInto("C:\\", "OS2"), "C:\\OS2");
    EXPECT_EQ(PathInto("C:\\OS2", "APPS"), "C:\\OS2\\APPS");
    EXPECT_EQ(PathInto("C:\\" + std::string(396, 'A'), "LONGNAME").size(), BrowsePathMax);
}

TEST(BrowsePath, AnotherDriveChangesOnlyTheLetter) {
    EXPECT_EQ(PathOnDrive("C:\\OS2", 'D'), "D:\\OS2");
    EXPECT_EQ(PathOnDrive("C:\\", 'E'), "E:\\");
}

TEST(BrowsePath, StoredDestinationDropsOneTrailingBackslash) {
    EXPECT_EQ(StoredDestination("E:\\APPS\\"), "E:\\APPS");
    EXPECT_EQ(StoredDestination("E:\\"), "E:");
    EXPECT_EQ(StoredDestination("E:\\APPS\\\\"), "E:\\APPS\\");
    EXPECT_EQ(StoredDestination("C:\\ORV"), "C:\\ORV");
    EXPECT_EQ(StoredDestination(""), "");
    EXPECT_EQ(StoredDestination(std::string(450, 'x')).size(), 399u);
}

} // namespace
