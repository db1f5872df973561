/*
 * Checks SelectPackage, which finds the marker holding the requested index and reports its member
 * count, archive size and the offset just past the marker's '~', leaving the reader at that
 * offset. After the marker text, a marker holds the index digit, the member count, a dash, the
 * size and a '~'.
 */
#include "package_marker.h"
#include "payload_image.h"

#include <gtest/gtest.h>

namespace {

struct Selected {
    SelectResult result;
    std::int32_t total;
    std::int64_t size, offset;
    char firstArchiveByte;
};

Selected Select(const PayloadImage& image, int index) {
    MemoryPayloadReader reader(image.Bytes());
    SelectedPackage package;
    package.MembersDone = 77;
    Selected s{};
    s.result = SelectPackage(reader, index, package);
    s.total = package.MembersTotal;
    s.size = package.ArchiveSize;
    s.offset = package.ArchiveOffset;
    if (s.result == SelectFound) {
        EXPECT_EQ(package.MembersDone, 0);
        reader.Read(&s.firstArchiveByte, 1); // the stream is left at the archive
    }
    return s;
}

TEST(SelectPackage, TheShippedMarkersGiveTheirOffsetsAndCounts) {
    PayloadImage image;
    image.Filler(1500).Text("KAVRIN-HEADER...~");
    const std::int64_t marker0 = image.Size();
    image.Text("KAVRIN-ACE04-84967~").Text("P").Filler(3000);
    const std::int64_t marker1 = image.Size();
    image.Text("KAVRIN-ACE1105-6174279~").Text("Q").Filler(600);

    Selected p0 = Select(image, 0);
    ASSERT_EQ(p0.result, SelectFound);
    // The offset lies just past the '~': this marker is 19 bytes long and the second one 23.
    EXPECT_EQ(p0.offset, marker0 + 19);
    EXPECT_EQ(p0.total, 4);
    EXPECT_EQ(p0.size, 84967);
    EXPECT_EQ(p0.firstArchiveByte, 'P');

    Selected p1 = Select(image, 1);
    ASSERT_EQ(p1.result, SelectFound);
    EXPECT_EQ(p1.offset, marker1 + 23);
    EXPECT_EQ(p1.total, 105);
    EXPECT_EQ(p1.size, 6174279);
    EXPECT_EQ(p1.firstArchiveByte, 'Q');

    // Only two markers exist, so index 2 is missing.
    EXPECT_EQ(Select(image, 2).result, SelectMarkerMissing);
}

TEST(SelectPackage, TheEndMarkMustLieWithinReach) {
    struct Case {
        std::size_t sizeDigits;
        SelectResult expected;
    } cases[] = {
        {97, SelectFound},         // '~' is byte 100 behind the index
        {98, SelectMarkerDamaged}, // one byte too far
    };
    for (const auto& c : cases) {
        PayloadImage image;
        // Behind the index come "3-", sizeDigits digits and a '~', which is 2 + 97 + 1 = 100 bytes
        // in the first case.
        image.Filler(40).Text("KAVRIN-ACE03-" + std::string(c.sizeDigits - 1, '0') + "7~");
        image.Text("Z");
        Selected s = Select(image, 0);
        EXPECT_EQ(s.result, c.expected) << c.sizeDigits;
        if (s.result == SelectFound) {
            EXPECT_EQ(s.size, 7);
            EXPECT_EQ(s.firstArchiveByte, 'Z');
        }
    }
}

TEST(SelectPackage, MarkerEndingTheFileAndDamagedMarkersChangeNothing) {
    PayloadImage end;
    end.Filler(511).Text("KAVRIN-ACE12-0~");
    MemoryPayloadReader reader(end.Bytes());
    SelectedPackage package;
    ASSERT_EQ(SelectPackage(reader, 1, package), SelectFound);
    // With nothing after the marker, the offset equals the file size; index 1 here has 2 members
    // and size 0.
    EXPECT_EQ(package.ArchiveOffset, end.Size());
    EXPECT_EQ(package.MembersTotal, 2);

    PayloadImage cut;
    cut.Filler(20).Text("KAVRIN-ACE05-12");
    MemoryPayloadReader cutReader(cut.Bytes());
    EXPECT_EQ(SelectPackage(cutReader, 0, package), SelectMarkerDamaged);
    // A marker without a '~' is damaged and leaves package as the earlier call set it.
    EXPECT_EQ(package.ArchiveOffset, end.Size());
}

} // namespace
