#include "payload_image.h"
#include "payload_locator.h"

#include <gtest/gtest.h>

namespace {

TEST(FindBytes, FirstOccurrenceOrMinusOne) {
    const std::string_view window = "xxabcabc";
    auto bytes = reinterpret_cast<const std::uint8_t*>(window.data());
    struct Case {
        std::string_view text;
        std::size_t length;
        std::int64_t expected;
    } cases[] = {
        {"abc", 8, 2},   {"cab", 8, 4},        {"abc", 4, -1}, {"abc", 5, 2},
        {"abcd", 8, -1}, {"xxabcabcx", 8, -1}, {"x", 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindBytes(c.text, bytes, c.length), c.expected) << c.text << " in " << c.length;
}

// A marker placed at each offset, with tail bytes behind it, is found exactly there: inside the
// first window, straddling the boundaries of the 512-byte reads and the 256-byte steps, and
// ending at the file's last byte.
TEST(FindInExecutable, FindsTheMarkerWhereverItLies) {
    const std::string marker = "MARK-ER~";
    struct Case {
        std::size_t offset;
        std::size_t tail;
    } cases[] = {
        {0, 10},    {100, 0}, {504, 0},  {505, 100},    {510, 400}, {512, 0},
        {760, 300}, {765, 0}, {1020, 5}, {1024 - 8, 0}, {4090, 0},  {300, 0},
    };
    for (const auto& c : cases) {
        PayloadImage image;
        image.Filler(c.offset).Text(marker).Filler(c.tail);
        MemoryPayloadReader reader(image.Bytes());
        EXPECT_EQ(FindInExecutable(reader, marker), static_cast<std::int64_t>(c.offset))
            << "offset " << c.offset << " tail " << c.tail;
    }
}

TEST(FindInExecutable, FirstOccurrenceWinsAndAbsenceGivesMinusOne) {
    PayloadImage image;
    image.Filler(700).Text("MARK").Filler(900).Text("MARK");
    MemoryPayloadReader reader(image.Bytes());
    EXPECT_EQ(FindInExecutable(reader, "MARK"), 700);
    EXPECT_EQ(FindInExecutable(reader, "NOPE"), -1);

    PayloadImage tiny;
    tiny.Text("MA");
    MemoryPayloadReader tinyReader(tiny.Bytes());
    EXPECT_EQ(FindInExecutable(tinyReader, "MARK"), -1);
}

// Bytes left over from an earlier window must not complete a marker behind a short last read.
// The file ends in "MA" at 766; the last window moves it to indexes 254 and 255 while indexes
// 256 and 257 still hold file bytes 512 and 513, which are "RK" here.
TEST(FindInExecutable, StaleWindowBytesAreNotSearched) {
    PayloadImage image;
    image.Filler(766).Text("MA");
    std::vector<std::uint8_t> bytes = image.Bytes();
    bytes[512] = 'R';
    bytes[513] = 'K';
    MemoryPayloadReader reader(bytes);
    EXPECT_EQ(FindInExecutable(reader, "MARK"), -1);
}

} // namespace
