// Host folders as writer entries, and DOS times.
#include "ace/writer/archive_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/time.h>

namespace fs = std::filesystem;

namespace {

// Bits 25-31 hold the year offset from 1980, bits 21-24 the month, 16-20 the day, 11-15 the hour
// and 5-10 the minute. Bits 0-4 hold the second halved, so 31 seconds is stored as 15, meaning 30.
std::uint32_t Dos(int year, int month, int day, int hour, int minute, int second) {
    return (static_cast<std::uint32_t>(year - 1980) << 25) | (month << 21) | (day << 16) |
           (hour << 11) | (minute << 5) | (second / 2);
}

// Local time is UTC while it lives.
class UtcZone {
public:
    // Saves TZ so the destructor can restore it. Had_ tells an unset TZ apart from an empty one,
    // and unsetenv is used only in the unset case.
    UtcZone() : had_(std::getenv("TZ") != nullptr), saved_(had_ ? std::getenv("TZ") : "") {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    ~UtcZone() {
        if (had_)
            ::setenv("TZ", saved_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Declared before saved_ because members initialize in declaration order and saved_'s
    // initializer reads had_.
    bool had_;
    std::string saved_;
};

TEST(DosDateTime, LocalTimeWithTwoSecondStepsClampedToItsRange) {
    UtcZone utc;
    struct Case {
        std::time_t t;
        std::uint32_t dos;
    };
    // Times before 1980 clamp to its first second, and times after 2107 clamp to the last even
    // second of 2107.
    const Case cases[] = {
        {951831931, Dos(2000, 2, 29, 13, 45, 30)},           // 2000-02-29 13:45:31, odd second
        {315532800, Dos(1980, 1, 1, 0, 0, 0)},               // the first representable second
        {0, Dos(1980, 1, 1, 0, 0, 0)},                       // 1970: clamped up
        {4354819199, Dos(2107, 12, 31, 23, 59, 58)},         // 2107-12-31 23:59:59
        {4354819200 + 86400, Dos(2107, 12, 31, 23, 59, 58)}, // 2108: clamped down
    };
    for (const Case& c : cases)
        EXPECT_EQ(ace::ToDosDateTime(c.t), c.dos) << c.t;
}

TEST(CollectTree, FoldersComeBeforeTheirContents) {
    char pattern[] = "/tmp/collect_tree_test.XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    fs::create_directories(root / "b/inner");
    fs::create_directories(root / "a");
    std::ofstream(root / "b/inner/x.txt") << "xx";
    std::ofstream(root / "a.txt") << "a";
    std::ofstream(root / "z.txt") << "";
    // The link points back to b. Because folder links are not followed, it must not appear among
    // the entries below.
    fs::create_symlink(root / "b", root / "loop");               // a folder link is not followed
    const timeval leapDay[2] = {{951831931, 0}, {951831931, 0}}; // 2000-02-29 13:45:31 UTC
    ::utimes((root / "a.txt").c_str(), leapDay);

    // Set before CollectTree so that modification times are converted as UTC.
    UtcZone utc;

    const auto entries = ace::CollectTree(root);
    // The folder is removed before any ASSERT can return early and leave it behind.
    fs::remove_all(root);

    struct Expected {
        const char* name;
        std::uint32_t attributes;
        std::size_t size;
    };
    const Expected expected[] = {
        {"a", 0x10, 0},        {"a.txt", 0x20, 1},           {"b", 0x10, 0},
        {"b\\inner", 0x10, 0}, {"b\\inner\\x.txt", 0x20, 2}, {"z.txt", 0x20, 0},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        // Bit 0x01 is masked out, so the test does not depend on it.
        EXPECT_EQ(entries[i].attributes & ~0x01u, expected[i].attributes) << expected[i].name;
        EXPECT_EQ(entries[i].Size(), expected[i].size) << expected[i].name;
    }
    // Entries[1] is a.txt, whose odd second 31 from utimes above is stored as 30.
    EXPECT_EQ(entries[1].dosDateTime, Dos(2000, 2, 29, 13, 45, 30));
}

} // namespace
