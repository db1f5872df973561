// A higher level may cost time but never size: on inputs where the parses' price estimates go
// wrong (long periodic text above all) each level must still be no larger than every lower one,
// give or take a hair.
#include "ace/writer/archive_writer.h"
#include "read_back.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// The numbers from 1 up, one per line: every line differs from the one before in its last
// digits only, which rewards keeping a few copy distances and sending them as repeats.
std::vector<std::uint8_t> CountingLines(int count, const char* format) {
    std::string text;
    char line[32];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(line, sizeof line, format, i);
        text += line;
    }
    return Bytes(text);
}

std::vector<std::uint8_t> LogLines(int count) {
    std::string text;
    char line[96];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "2026-12-%02d 12:%02d:%02d host%d kernel: eth%d link up\n",
                      1 + i / 3000, (i / 60) % 60, i % 60, i % 4, i % 3);
        text += line;
    }
    return Bytes(text);
}

std::vector<std::uint8_t> ByteRuns() {
    std::vector<std::uint8_t> data;
    std::minstd_rand rng(7);
    const std::size_t runLengths[] = {1, 1, 2, 3, 5, 17, 100, 1000};
    while (data.size() < 150000)
        data.insert(data.end(), runLengths[rng() % std::size(runLengths)],
                    static_cast<std::uint8_t>(rng()));
    return data;
}

std::vector<std::uint8_t> Records() {
    std::vector<std::uint8_t> data;
    for (std::uint32_t i = 0; i < 8000; ++i) {
        const std::uint32_t stamp = 1700000000 + i * 37;
        const std::uint8_t r[16] = {std::uint8_t(i),
                                    std::uint8_t(i >> 8),
                                    std::uint8_t(stamp),
                                    std::uint8_t(stamp >> 8),
                                    std::uint8_t(stamp >> 16),
                                    std::uint8_t(stamp >> 24),
                                    std::uint8_t(i % 13),
                                    0xFF,
                                    'R',
                                    'E',
                                    'C',
                                    std::uint8_t('0' + i % 10),
                                    0,
                                    0,
                                    std::uint8_t(i * i),
                                    std::uint8_t(i * i >> 8)};
        data.insert(data.end(), r, r + 16);
    }
    return data;
}

std::vector<std::uint8_t> RepeatedBlock() {
    const std::vector<std::uint8_t> block = RandomBytes(1000, 3);
    std::vector<std::uint8_t> data;
    for (int i = 0; i < 100; ++i)
        data.insert(data.end(), block.begin(), block.end());
    return data;
}

struct Fixture {
    const char* name;
    std::vector<std::uint8_t> data;
};

// A hair: one percent, and a few bytes for the tables of tiny archives.
bool WithinAHair(std::size_t size, std::size_t smallestBelow) {
    return size * 100 <= smallestBelow * 101 + 1600;
}

TEST(LevelSizes, NoLevelIsLargerThanALowerOne) {
    const Fixture fixtures[] = {
        {"counting lines", CountingLines(20000, "%d\n")},
        {"zero-padded counting lines", CountingLines(30000, "%08d\n")},
        {"log lines", LogLines(12000)},
        {"byte runs", ByteRuns()},
        {"fixed records", Records()},
        {"a repeated random block", RepeatedBlock()},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        ace::WriterEntry entry;
        entry.name = "data";
        entry.attributes = 0x20;
        entry.data = f.data;
        std::size_t smallest = SIZE_MAX;
        std::string sizes;
        for (int level = 1; level <= 9; ++level) {
            const std::vector<std::uint8_t> archive =
                ace::WriteArchive({entry}, {true, false, level});
            sizes += " " + std::to_string(archive.size());
            const ReadBack back = ReadArchive(archive);
            ASSERT_EQ(back.members.size(), 1u);
            EXPECT_TRUE(back.members[0].outcome.crcOk);
            EXPECT_EQ(back.members[0].data, f.data) << "level " << level;
            if (level > 1) {
                EXPECT_TRUE(WithinAHair(archive.size(), smallest))
                    << "level " << level << " sizes by level:" << sizes;
            }
            smallest = std::min(smallest, archive.size());
        }
    }
}

// A member of a solid archive starts with the prices the member before left; where the two are
// unlike, the optimal parse searches the new member's first stretch again by prices of its own.
// That must not make a higher level larger either.
TEST(LevelSizes, NoLevelIsLargerThanALowerOneInASolidArchiveOfUnlikeMembers) {
    const std::vector<std::uint8_t> members[] = {
        CountingLines(6000, "%d\n"),   ByteRuns(),           LogLines(3000), Records(),
        CountingLines(6000, "%08d\n"), RandomBytes(5000, 9), LogLines(2000),
    };
    std::vector<ace::WriterEntry> entries;
    for (const auto& data : members) {
        ace::WriterEntry entry;
        entry.name = "member" + std::to_string(entries.size());
        entry.attributes = 0x20;
        entry.data = data;
        entries.push_back(std::move(entry));
    }
    std::size_t smallest = SIZE_MAX;
    std::string sizes;
    for (int level = 1; level <= 9; ++level) {
        const std::vector<std::uint8_t> archive = ace::WriteArchive(entries, {true, false, level});
        sizes += " " + std::to_string(archive.size());
        const ReadBack back = ReadArchive(archive);
        ASSERT_EQ(back.members.size(), entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_TRUE(back.members[i].outcome.crcOk) << "level " << level << ", member " << i;
            EXPECT_EQ(back.members[i].data, entries[i].data)
                << "level " << level << ", member " << i;
        }
        if (level > 1) {
            EXPECT_TRUE(WithinAHair(archive.size(), smallest))
                << "level " << level << " sizes by level:" << sizes;
        }
        smallest = std::min(smallest, archive.size());
    }
}

// Fixed-size records whose only changing fields are a counter and the counter modulo 7: each
// record copies most of the record 7 back, and its counter's low byte from the record 256 back.
// Sending the two distances in turn as repeats costs under 6 bits a record, headers and tables
// included; one distance and a literal for the counter byte cost about 11.
TEST(LevelSizes, CounterRecordsTakeTwoRepeatDistancesInTurn) {
    std::vector<std::uint8_t> data;
    constexpr std::uint32_t kRecords = 12000;
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        const std::uint8_t r[16] = {'R',
                                    'E',
                                    'C',
                                    0,
                                    std::uint8_t(i),
                                    std::uint8_t(i >> 8),
                                    0,
                                    0,
                                    std::uint8_t(i % 7),
                                    0,
                                    0,
                                    0,
                                    0xFF,
                                    0xFF,
                                    0,
                                    0};
        data.insert(data.end(), r, r + 16);
    }
    ace::WriterEntry entry;
    entry.name = "records.dat";
    entry.attributes = 0x20;
    entry.data = data;
    for (const bool solid : {true, false}) {
        SCOPED_TRACE(solid ? "solid" : "not solid");
        const std::vector<std::uint8_t> archive = ace::WriteArchive({entry}, {solid, false, 5});
        const ReadBack back = ReadArchive(archive);
        ASSERT_EQ(back.members.size(), 1u);
        EXPECT_TRUE(back.members[0].outcome.crcOk);
        EXPECT_EQ(back.members[0].data, data);
        EXPECT_LT(archive.size() * 8, kRecords * 7) << archive.size() << " bytes";
    }
}

} // namespace
