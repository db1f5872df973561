// Run folders around the setup script: a folder last written in the step the script starts in
// stands one step back while it runs, so that a write by the script shows; the folders it left
// alone get their time back.
#include "folder_tree.h"
#include "folder_write_steps.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Stamp {
    unsigned year, month, day, hours, minutes, seconds;
};

void Split(const Stamp& s, FDATE& date, FTIME& time) {
    date.year = static_cast<USHORT>(s.year - 1980);
    date.month = static_cast<USHORT>(s.month);
    date.day = static_cast<USHORT>(s.day);
    time.hours = static_cast<USHORT>(s.hours);
    time.minutes = static_cast<USHORT>(s.minutes);
    time.twosecs = static_cast<USHORT>(s.seconds / 2);
}

unsigned long Word(const Stamp& s) {
    FDATE date{};
    FTIME time{};
    Split(s, date, time);
    return DosDateTimeOf(date, time);
}

unsigned long QueriedLastWrite(const std::string& path) {
    FILESTATUS3 status{};
    EXPECT_EQ(DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status), NO_ERROR);
    return DosDateTimeOf(status.fdateLastWrite, status.ftimeLastWrite);
}

void SetLastWrite(const std::string& path, const Stamp& s) {
    FILESTATUS3 status{};
    ASSERT_EQ(DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status), NO_ERROR);
    Split(s, status.fdateLastWrite, status.ftimeLastWrite);
    status.fdateLastAccess = status.fdateLastWrite;
    status.ftimeLastAccess = status.ftimeLastWrite;
    ASSERT_EQ(DosSetPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
}

} // namespace

TEST(FolderWriteSteps, StepBackCarriesThroughTheCalendar) {
    const struct {
        Stamp from, to;
    } cases[] = {
        {{2026, 12, 14, 10, 30, 8}, {2026, 12, 14, 10, 30, 6}},
        {{2026, 12, 14, 10, 30, 0}, {2026, 12, 14, 10, 29, 58}},
        {{2026, 12, 14, 10, 0, 0}, {2026, 12, 14, 9, 59, 58}},
        {{2026, 12, 14, 0, 0, 0}, {2026, 12, 13, 23, 59, 58}},
        {{2026, 5, 1, 0, 0, 0}, {2026, 4, 30, 23, 59, 58}},
        {{2024, 3, 1, 0, 0, 0}, {2024, 2, 29, 23, 59, 58}}, // a leap year
        {{2100, 3, 1, 0, 0, 0}, {2100, 2, 28, 23, 59, 58}}, // a century without a leap day
        {{2000, 3, 1, 0, 0, 0}, {2000, 2, 29, 23, 59, 58}}, // and one with
        {{2027, 1, 1, 0, 0, 0}, {2026, 12, 31, 23, 59, 58}},
    };
    for (const auto& c : cases) {
        FDATE date{};
        FTIME time{};
        Split(c.from, date, time);
        ASSERT_TRUE(StepBack(date, time)) << Word(c.from);
        EXPECT_EQ(DosDateTimeOf(date, time), Word(c.to)) << Word(c.from);
    }
    // Nothing lies before the file system's first step, and a broken date is no date.
    for (const Stamp& s : {Stamp{1980, 1, 1, 0, 0, 0}, Stamp{2026, 0, 1, 0, 0, 0},
                           Stamp{2026, 13, 1, 0, 0, 0}, Stamp{2026, 5, 0, 0, 0, 0}}) {
        FDATE date{};
        FTIME time{};
        Split(s, date, time);
        EXPECT_FALSE(StepBack(date, time));
        EXPECT_EQ(DosDateTimeOf(date, time), Word(s)); // unchanged
    }
}

TEST(FolderWriteSteps, OnlyFoldersOfTheStepStandBackAndOnlyUntouchedOnesReturn) {
    TestMachine machine;
    for (const char* folder : {"ORV/A", "ORV/B", "ORV/C"})
        std::filesystem::create_directories(machine.Drive('C') / folder);
    const Stamp step{2020, 6, 15, 10, 30, 0}, before{2020, 6, 15, 10, 29, 58};
    SetLastWrite("C:\\ORV\\A", step);
    SetLastWrite("C:\\ORV\\B", step);
    SetLastWrite("C:\\ORV\\C", {2020, 6, 15, 10, 20, 0}); // written earlier: nothing to do

    const std::vector<SteppedBackFolder> stepped = StepBackFoldersWrittenAt(
        {"C:\\ORV\\A", "C:\\ORV\\B", "C:\\ORV\\C", "C:\\ORV\\GONE"}, Word(step));
    ASSERT_EQ(stepped.size(), 2u);
    EXPECT_EQ(QueriedLastWrite("C:\\ORV\\A"), Word(before));
    EXPECT_EQ(QueriedLastWrite("C:\\ORV\\B"), Word(before));
    EXPECT_EQ(QueriedLastWrite("C:\\ORV\\C"), Word({2020, 6, 15, 10, 20, 0}));

    // The script writes to B, now (later than the step): B keeps the script's time, A gets its own
    // back.
    machine.Put('C', "ORV/B/ACTIVE.ORV");
    const unsigned long written = QueriedLastWrite("C:\\ORV\\B");
    EXPECT_GT(written, Word(step));
    PutBackUntouchedFolders(stepped);
    EXPECT_EQ(QueriedLastWrite("C:\\ORV\\A"), Word(step));
    EXPECT_EQ(QueriedLastWrite("C:\\ORV\\B"), written);
    EXPECT_EQ(QueriedLastWrite("C:\\ORV\\C"), Word({2020, 6, 15, 10, 20, 0}));
}
