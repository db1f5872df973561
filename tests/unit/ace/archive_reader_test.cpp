/*
 * Tests ace::ArchiveWalker on archives built by the stream builder: the search for the archive
 * header, skipping other blocks, long and too-short headers, and how truncation, flipped bytes and
 * read errors end the walk. Walk and WalkAll drive the same sequence: Open, then NextMember and
 * DecodeMember for each member, then Message. WatchedSource wraps a memory source to record the
 * lowest and highest byte read and to fail one read at a chosen position.
 */
#include "ace_stream_builder.h"

#include "ace/archive_reader.h"
#include "ace/extract_messages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace acetest;

// A memory source that records the span of every read and can fail one read at a position.
class WatchedSource : public ace::ByteSource {
public:
    explicit WatchedSource(const Bytes& bytes) : inner_(bytes) {}
    bool Seek(std::uint64_t absolute) override { return inner_.Seek(absolute); }
    std::int64_t Read(void* buffer, std::size_t count) override {
        const std::uint64_t at = inner_.Tell();
        // The failure fires once: failAt is reset, so a retry at the same position reads normally.
        if (at == failAt) {
            failAt = UINT64_MAX;
            return -1;
        }
        const std::int64_t got = inner_.Read(buffer, count);
        // Only reads that return bytes widen the span, so highest stays 0 when nothing was read.
        if (got > 0) {
            lowest = std::min(lowest, at);
            highest = std::max(highest, at + static_cast<std::uint64_t>(got));
        }
        return got;
    }
    std::uint64_t Tell() override { return inner_.Tell(); }

    std::uint64_t failAt = UINT64_MAX;
    std::uint64_t lowest = UINT64_MAX, highest = 0;

private:
    ace::MemorySource inner_;
};

struct Listing {
    bool opened = false;
    std::string message;
    std::vector<ace::MemberInfo> members;
    std::vector<ace::DecodeOutcome> outcomes;
};

// Each member is decoded with a null sink, keeping only outcomes; the message is taken whether or
// not Open succeeded.
Listing Walk(ace::ByteSource& source, std::uint64_t offset, std::uint64_t size) {
    Listing l;
    ace::ArchiveWalker walker(source, offset, size);
    l.opened = walker.Open();
    ace::MemberInfo m;
    while (l.opened && walker.NextMember(m)) {
        l.members.push_back(m);
        l.outcomes.push_back(walker.DecodeMember(nullptr));
    }
    l.message = walker.Message();
    return l;
}

Bytes Filler(std::size_t n) {
    return Bytes(n, 'x');
}

const Bytes kOk = FromText("ok");

TEST(ArchiveReader, SearchFindsTheHeaderWithinTheFirst64KiB) {
    struct Case {
        std::size_t blockStart;
        bool found;
    };
    const Bytes tail = Concat({ArchiveHeader(), Member(PackedMember(kOk, {}))});
    // The signature sits 7 bytes into its block, so a block at 65522 puts it at 65529..65535, the
    // last bytes of the first 64 KiB; at 65523 its last byte falls outside.
    for (const Case c : {Case{0, true}, Case{100, true}, Case{1011, true}, Case{1500, true},
                         Case{65522, true}, Case{65523, false}}) {
        const Bytes package = Concat({Filler(c.blockStart), tail});
        ace::MemorySource source(package);
        Listing l = Walk(source, 0, package.size());
        EXPECT_EQ(l.opened, c.found) << c.blockStart;
        if (c.found) {
            ASSERT_EQ(l.members.size(), 1u) << c.blockStart;
            EXPECT_TRUE(l.outcomes[0].crcOk);
        } else {
            EXPECT_EQ(l.message, ace::kMsgInvalidArchive);
        }
    }
}

TEST(ArchiveReader, HeaderWithBadCheckIsPassedOverBySearch) {
    Bytes bad = ArchiveHeader();
    // A header whose check fails is passed over; with no other archive header after it the open
    // fails.
    bad[0] ^= 0x55;
    const Bytes member = Member(PackedMember(kOk, {}));
    {
        // The later solid header, behind the filler, is the one opened.
        const Bytes package = Concat({bad, Filler(50), ArchiveHeader(0x9000), member});
        ace::MemorySource source(package);
        Listing l = Walk(source, 0, package.size());
        ASSERT_TRUE(l.opened);
        ASSERT_EQ(l.members.size(), 1u);
        EXPECT_TRUE(l.outcomes[0].crcOk);
    }
    {
        const Bytes package = Concat({bad, member});
        ace::MemorySource source(package);
        Listing l = Walk(source, 0, package.size());
        EXPECT_FALSE(l.opened);
        EXPECT_EQ(l.message, "\nInvalid archive file: installer\n");
    }
}

TEST(ArchiveReader, SignatureInTheKeptBytesOfALaterPassIsLocated) {
    // The archive header's signature lies at package offset 515: index 515 of the first pass
    // and index 3 of the second. The first attempt fails by a read error, the second succeeds.
    const Bytes padding = Filler(2000);
    const Bytes package = Concat({Filler(508), ArchiveHeader(), Member(PackedMember(kOk, {})),
                                  Block(2, 0x0001, {0xD0, 0x07, 0, 0}), padding});
    WatchedSource source(package);
    // Only a read that starts exactly at 508, where the archive header block begins, fails, and
    // only once.
    source.failAt = 508;
    ace::ArchiveWalker walker(source, 0, package.size());
    ASSERT_TRUE(walker.Open());
    // The reset failAt shows the failing read did happen during Open.
    EXPECT_EQ(source.failAt, UINT64_MAX); // the first attempt did meet the error
    ace::MemberInfo m;
    ASSERT_TRUE(walker.NextMember(m));
    Bytes out;
    auto outcome = walker.DecodeMember(
        [&](const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); });
    EXPECT_TRUE(outcome.crcOk);
    EXPECT_EQ(out, kOk);
}

TEST(ArchiveReader, OtherBlocksAreSkippedWithTheirDataArea) {
    // The data area starts with the signature text and has to be skipped by its size, not read as
    // blocks.
    Bytes dataArea = FromText("**ACE** not a header");
    // The type-2 block with flag 0x0001 carries this 4-byte data size; the type-7 block without
    // the flag has no data area.
    Bytes sizeField{static_cast<std::uint8_t>(dataArea.size()), 0, 0, 0};
    const Bytes package = Concat(
        {ArchiveHeader(), Member(PackedMember(FromText("one"), {})), Block(2, 0x0001, sizeField),
         dataArea, Block(7, 0, FromText("no data")), Member(PackedMember(FromText("two"), {}))});
    WalkResult r = WalkAll(package);
    ASSERT_EQ(r.members.size(), 2u);
    EXPECT_EQ(r.members[1].output, FromText("two"));
    EXPECT_TRUE(r.endMessage.empty());
}

TEST(ArchiveReader, LongHeaderKeepsItsFirstBytesAndChecksAll) {
    MemberSpec memberFields = PackedMember(kOk, {});
    // The header's contents come to 31 fixed bytes plus the 2969-byte name, 3000 in all, as the
    // size check below confirms.
    memberFields.name = std::string(3000 - 31, 'n');
    memberFields.name[2007] = 'L'; // last kept name byte
    Bytes member = Member(memberFields);
    ASSERT_EQ(member[2] | (member[3] << 8), 3000);
    {
        WalkResult r = WalkAll(Concat({ArchiveHeader(), member}));
        ASSERT_EQ(r.members.size(), 1u);
        EXPECT_EQ(r.members[0].info.name.size(), 2008u);
        EXPECT_EQ(r.members[0].info.name.back(), 'L');
        EXPECT_TRUE(r.members[0].outcome.crcOk);
    }
    // Byte 2990 of the contents lies in the name at index 2959, past the kept bytes; flipping it
    // still breaks the check, so no member is listed.
    member[4 + 2990] ^= 1; // a header byte far past the kept ones
    WalkResult r = WalkAll(Concat({ArchiveHeader(), member}));
    EXPECT_TRUE(r.members.empty());
    EXPECT_FALSE(r.endMessage.empty());
}

TEST(ArchiveReader, HeadersTooSmallForTheirFieldsEndTheWalk) {
    // Correct checks, but too few bytes for the fields their type and flags need.
    const std::vector<Bytes> damaged = {
        Block(1, 0x0001, Bytes(20, 0)), // member header without name length
        Block(3, 0x0001, Bytes(2, 0)),  // data flag without the data size
        {0x00, 0x00, 0x00, 0x00},       // size 0: not even a block type
        Block(1, 0x0001, Concat({Bytes(26, 0), {5, 0}, FromText("ab")})), // name past the end
    };
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        // Each damaged block sits before a good member, which is never reached.
        WalkResult r =
            WalkAll(Concat({ArchiveHeader(), damaged[i], Member(PackedMember(kOk, {}))}));
        ASSERT_TRUE(r.opened) << i;
        EXPECT_TRUE(r.members.empty()) << i;
        EXPECT_EQ(r.endMessage, "Damaged block header") << i;
    }
    // An archive header too short for its fields is no archive header.
    Bytes shortArchive = Block(0, 0, Concat({FromText("**ACE**"), Bytes(5, 0)}));
    // Five bytes after the signature are fewer than the archive header's fields need, so no
    // archive is opened.
    WalkResult r = WalkAll(Concat({shortArchive, Member(PackedMember(kOk, {}))}));
    EXPECT_FALSE(r.opened);
}

TEST(ArchiveReader, TruncatedPackagesNeverReadPastTheirEnd) {
    const Bytes content = FromText("stored member bytes");
    Bytes packedContent(3000);
    for (std::size_t i = 0; i < packedContent.size(); ++i)
        packedContent[i] = "abcde"[i % 5];
    std::vector<Token> tokens;
    for (int i = 0; i < 5; ++i)
        tokens.push_back(Token::Lit(packedContent[i]));
    // After five literals, matches of stored distance 4 cover the rest 257 bytes at a time: 2995
    // bytes take eleven full matches and one of 168.
    for (std::size_t done = 5; done < packedContent.size(); done += 257)
        tokens.push_back(
            Token::Match(4, static_cast<unsigned>(std::min<std::size_t>(257, 3000 - done))));
    const Bytes header = ArchiveHeader();
    const Bytes first = Member(PackedMember(content, {}));
    const Bytes second = Member(PackedMember(packedContent, tokens));
    const Bytes archive = Concat({header, first, second});
    // A member header is the 4 check and size bytes, 31 fixed bytes and the 8 bytes of "file.bin".
    constexpr std::size_t kMemberHeader = 4 + 31 + 8; // "file.bin"
    const std::size_t firstEnd = header.size() + first.size();

    // The package sits at offset 100 of a file that goes on with the whole archive, so a read
    // past the package's end would find good bytes.
    const Bytes file = Concat({Filler(100), archive, archive});
    for (std::size_t cut = 0; cut <= archive.size(); ++cut) {
        WatchedSource source(file);
        Listing l = Walk(source, 100, cut);
        // Once anything was read, every byte read must lie within 100..100 + cut.
        if (source.highest != 0) {
            EXPECT_GE(source.lowest, 100u) << cut;
            EXPECT_LE(source.highest, 100u + cut) << cut;
        }
        if (cut < header.size()) {
            EXPECT_FALSE(l.opened) << cut;
            EXPECT_EQ(l.message, ace::kMsgInvalidArchive) << cut;
            continue;
        }
        ASSERT_TRUE(l.opened) << cut;
        // A member is listed once its whole header fits in the cut: the first needs header.size()
        // + 43 bytes, the second firstEnd + 43.
        const std::size_t listed = (cut >= header.size() + kMemberHeader ? 1 : 0) +
                                   (cut >= firstEnd + kMemberHeader ? 1 : 0);
        ASSERT_EQ(l.members.size(), listed) << cut;
        if (listed >= 1) {
            // The stored first member checks out only when its whole data area is inside the cut.
            EXPECT_EQ(l.outcomes[0].crcOk, cut >= firstEnd) << cut;
        }
        // The last words of packed data may be look-ahead only.
        if (listed == 2 && cut < archive.size() - 12) {
            EXPECT_FALSE(l.outcomes[1].crcOk) << cut;
        }
        const bool atBoundary = cut == header.size() || cut == firstEnd || cut == archive.size();
        // The walk ends without a message only when the cut lands on a block boundary or the
        // archive's end.
        EXPECT_EQ(l.message.empty(), atBoundary) << cut;
    }
    // The uncut archive decodes the packed member with a correct CRC, so the failures above come
    // from the cuts.
    EXPECT_TRUE(WalkAll(archive).members.at(1).outcome.crcOk);
}

TEST(ArchiveReader, FlippedBytesStopAtTheDamage) {
    const Bytes a = FromText("first member"), b = FromText("second member");
    const Bytes header = ArchiveHeader(), first = Member(PackedMember(a, {})),
                second = Member(PackedMember(b, {}));
    const Bytes archive = Concat({header, first, second});
    // Offsets where the first data area, the second header and the second data area start.
    const std::size_t firstData = header.size() + first.size() - a.size();
    const std::size_t secondHeader = header.size() + first.size();
    const std::size_t secondData = archive.size() - b.size();
    for (std::size_t at = 0; at < archive.size(); ++at) {
        for (std::uint8_t mask : {0x01, 0x80}) {
            Bytes damaged = archive;
            damaged[at] ^= mask;
            WalkResult r = WalkAll(damaged);
            // A flip anywhere in the archive header leaves the archive unopened.
            if (at < header.size()) {
                EXPECT_FALSE(r.opened) << at;
                continue;
            }
            ASSERT_TRUE(r.opened) << at;
            // Damage anywhere in the first member's header leaves no member listed.
            if (at < firstData) {
                EXPECT_TRUE(r.members.empty()) << at;
            } else if (at < secondHeader) {
                ASSERT_EQ(r.members.size(), 2u) << at;
                EXPECT_FALSE(r.members[0].outcome.crcOk) << at;
                EXPECT_TRUE(r.members[1].outcome.crcOk) << at;
            } else if (at < secondData) {
                EXPECT_EQ(r.members.size(), 1u) << at;
            } else {
                ASSERT_EQ(r.members.size(), 2u) << at;
                EXPECT_FALSE(r.members[1].outcome.crcOk) << at;
            }
        }
    }
}

TEST(ArchiveReader, ReadErrorInADataAreaIsReported) {
    const Bytes header = ArchiveHeader(), first = Member(PackedMember(FromText("abcdef"), {}));
    const Bytes archive = Concat({header, first});
    WatchedSource source(archive);
    // The read of the 6-byte data area "abcdef", which starts 6 bytes before the end, fails.
    source.failAt = archive.size() - 6;
    ace::ArchiveWalker walker(source, 0, archive.size());
    ASSERT_TRUE(walker.Open());
    ace::MemberInfo m;
    ASSERT_TRUE(walker.NextMember(m));
    ace::DecodeOutcome o = walker.DecodeMember(nullptr);
    EXPECT_EQ(o.error, ace::ErrRead);
    // The outcome's message is the read-error text followed by the CRC-error text.
    EXPECT_EQ(o.message, std::string(ace::kMsgReadError) + ace::kMsgCrcError);
}

} // namespace
