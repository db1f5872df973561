/*
 * Tests the conversion between host time_t values and DOS FDATE/FTIME stamps under a fixed zone
 * with daylight saving. It also covers clamping times outside the DOS range and refusing
 * impossible dates. DosSetPathInfo and DosQueryPathInfo are checked to carry stamps through the
 * host file's modification and access times. The fixture sets TZ for each test and restores the
 * previous value afterwards.
 */
#include "dos_datetime.h"
#include "os2_cp.h"
#include "test_machine.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Central European time with daylight saving, without relying on installed zone files.
class ZoneWithDaylightSaving : public ::testing::Test {
protected:
    void SetUp() override {
        // The old TZ text is copied before setenv, since the pointer getenv returns may not stay
        // valid after the environment changes.
        const char* old = std::getenv("TZ");
        if (old) saved_ = old;
        // Whether TZ existed is kept apart from its text, so TearDown can unset it instead of
        // setting it empty.
        hadZone_ = old != nullptr;
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
    void TearDown() override {
        if (hadZone_)
            ::setenv("TZ", saved_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string saved_;
    bool hadZone_ = false;
};

struct StampCase {
    int year, month, day, hour, minute, second; // local time, second even
    std::time_t utc;                            // the same instant
};

// Each utc is the local time minus the offset in force. For example, 12:00 on 15 January 2024 at
// UTC+1 is 11:00 UTC, 1705316400.
const std::vector<StampCase> kStamps = {
    {2024, 1, 15, 12, 0, 0, 1705316400},   // winter: UTC+1
    {2024, 7, 1, 12, 0, 0, 1719828000},    // summer: UTC+2
    {2024, 3, 31, 3, 30, 0, 1711848600},   // just after the spring change
    {2024, 2, 29, 23, 59, 58, 1709247598}, // leap day
    {1980, 1, 1, 0, 0, 0, 315529200},      // first DOS date
};

FDATE Date(const StampCase& c) {
    FDATE d{};
    d.day = USHORT(c.day);
    d.month = USHORT(c.month);
    // DOS years count from 1980, so 2024 is stored as 44.
    d.year = USHORT(c.year - 1980);
    return d;
}

FTIME Time(const StampCase& c) {
    FTIME t{};
    // DOS keeps seconds in two-second steps, which is why every case has an even second.
    t.twosecs = USHORT(c.second / 2);
    t.minutes = USHORT(c.minute);
    t.hours = USHORT(c.hour);
    return t;
}

TEST_F(ZoneWithDaylightSaving, DosStampsAreLocalTimeBothWays) {
    for (const StampCase& c : kStamps) {
        SCOPED_TRACE(c.utc);
        std::time_t when = 0;
        ASSERT_TRUE(cp::FromDosDateTime(Date(c), Time(c), when));
        EXPECT_EQ(when, c.utc);
        const cp::DosDateTime back = cp::ToDosDateTime(c.utc + 1); // odd second rounds down
        EXPECT_EQ(back.date.day, c.day);
        EXPECT_EQ(back.date.month, c.month);
        EXPECT_EQ(back.date.year + 1980, c.year);
        EXPECT_EQ(back.time.hours, c.hour);
        EXPECT_EQ(back.time.minutes, c.minute);
        EXPECT_EQ(back.time.twosecs * 2, c.second);
    }
}

TEST_F(ZoneWithDaylightSaving, OutOfRangeTimesClampAndImpossibleDatesFail) {
    const cp::DosDateTime early = cp::ToDosDateTime(0); // 1970
    // 1970 lies before the first DOS date, so it clamps to 1 January 1980.
    EXPECT_EQ(early.date.year, 0);
    EXPECT_EQ(early.date.month, 1);
    EXPECT_EQ(early.date.day, 1);
    const cp::DosDateTime late = cp::ToDosDateTime(std::time_t(5000000000LL)); // 2128
    // A time past the last DOS date clamps to year 127, that is 2107, on 31 December.
    EXPECT_EQ(late.date.year, 127);
    EXPECT_EQ(late.date.month, 12);
    EXPECT_EQ(late.date.day, 31);
    std::time_t when;
    FDATE february30{};
    february30.day = 30;
    february30.month = 2;
    february30.year = 44;
    // 30 February 2024 fails instead of being rolled over into March.
    EXPECT_FALSE(cp::FromDosDateTime(february30, FTIME{}, when));
}

TEST_F(ZoneWithDaylightSaving, SetPathInfoSetsTheHostTimes) {
    TestMachine m;
    m.Put('C', "F.TXT");
    for (const StampCase& c : kStamps) {
        SCOPED_TRACE(c.utc);
        FILESTATUS3 status{};
        ASSERT_EQ(DosQueryPathInfo("C:\\F.TXT", FIL_STANDARD, &status, sizeof status), NO_ERROR);
        // The write and access stamps are both set, so both st_mtime and st_atime must equal the
        // case's instant.
        status.fdateLastWrite = status.fdateLastAccess = Date(c);
        status.ftimeLastWrite = status.ftimeLastAccess = Time(c);
        ASSERT_EQ(DosSetPathInfo("C:\\F.TXT", FIL_STANDARD, &status, sizeof status, 0), NO_ERROR);
        struct stat st;
        ASSERT_EQ(::stat((m.Drive('C') / "F.TXT").c_str(), &st), 0);
        EXPECT_EQ(st.st_mtime, c.utc);
        EXPECT_EQ(st.st_atime, c.utc);
        FILESTATUS3 again{};
        // Querying by name must turn the host time back into the same local fields.
        ASSERT_EQ(DosQueryPathInfo("C:\\F.TXT", FIL_STANDARD, &again, sizeof again), NO_ERROR);
        EXPECT_EQ(again.fdateLastWrite.day, c.day);
        EXPECT_EQ(again.ftimeLastWrite.hours, c.hour);
        EXPECT_EQ(again.ftimeLastWrite.twosecs * 2, c.second);
    }
}

} // namespace
