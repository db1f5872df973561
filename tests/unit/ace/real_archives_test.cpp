/*
 * Checks the archive reader against real archive files from a shared test data directory, and
 * skips every test when the plain archive is absent. Most tests use WalkAll to get whole-archive
 * outcomes. Others drive ArchiveWalker directly: Open first, then NextMember for each member, with
 * DecodeMember passing the output to a callback. The last test also walks the same bytes at block
 * level through ExtractorState, OpenArchive and ReadBlockHeader. Expectations cover member names,
 * sizes, CRCs, flags and the refusal messages for unsupported or encrypted members.
 */
#include "ace_stream_builder.h"

#include "ace/archive_reader.h"
#include "ace/extract_messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace acetest;

// A missing file gives an empty Bytes, because the failed stream yields an empty iterator range,
// so callers assert non-empty where that matters.
Bytes ReadFile(const std::string& name) {
    std::ifstream in(std::string(KV_SHARED_DIR "/testdata/ace/") + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The shared test archives live outside the repository; a checkout without them skips.
class RealArchives : public ::testing::Test {
protected:
    // Only winace_plain.ace is looked for; the other archives are expected to be present whenever
    // it is.
    void SetUp() override {
        if (!std::ifstream(std::string(KV_SHARED_DIR "/testdata/ace/winace_plain.ace")))
            GTEST_SKIP() << "no shared test archives in " KV_SHARED_DIR "/testdata/ace";
    }
};

TEST_F(RealArchives, StoredMembersExtractWithTheirCrc) {
    // names and sizes are parallel lists with one entry per member in archive order, and
    // directories are expected to have size 0.
    struct Expect {
        const char* file;
        std::vector<std::string> names;
        std::vector<std::uint32_t> sizes;
    };
    for (const Expect& e : {
             Expect{"winace_plain.ace", {"ace.txt"}, {8}},
             Expect{"winace_empty_member.ace", {"empty.txt"}, {0}},
             Expect{"winace_dir_and_file.ace", {"t", "t\\t.txt"}, {0, 2}},
             Expect{"winace_nested.ace", {"b00", "b00\\ace.txt"}, {0, 8}},
             Expect{"winace_nested2.ace", {"derp", "derp\\b00", "derp\\b00\\ace.txt"}, {0, 0, 8}},
         }) {
        const Bytes archive = ReadFile(e.file);
        ASSERT_FALSE(archive.empty()) << e.file;
        WalkResult r = WalkAll(archive);
        ASSERT_TRUE(r.opened) << e.file;
        ASSERT_EQ(r.members.size(), e.names.size()) << e.file;
        EXPECT_TRUE(r.endMessage.empty()) << e.file;
        for (std::size_t i = 0; i < e.names.size(); ++i) {
            const WalkedMember& m = r.members[i];
            EXPECT_EQ(m.info.name, e.names[i]) << e.file;
            EXPECT_EQ(m.output.size(), e.sizes[i]) << e.file << " " << m.info.name;
            EXPECT_EQ(m.outcome.error, 0) << e.file << " " << m.info.name;
            EXPECT_TRUE(m.outcome.crcOk) << e.file << " " << m.info.name;
            // Directories skip the stored-method and CRC checks; only files compare their header
            // CRC with CrcOf over the extracted bytes.
            if (!m.info.IsDirectory()) {
                EXPECT_EQ(m.info.compressionType, 0);
                EXPECT_EQ(m.info.crc, CrcOf(m.output));
            }
        }
    }
}

TEST_F(RealArchives, HeadersAndArchiveFlagsAreRead) {
    const Bytes archive = ReadFile("winace_plain.ace");
    ace::MemorySource plain(archive);
    ace::ArchiveWalker walker(plain, 0, archive.size());
    ASSERT_TRUE(walker.Open());
    EXPECT_EQ(walker.Summary().flags, 0x9000);
    EXPECT_TRUE(walker.Summary().solid);
    EXPECT_FALSE(walker.Summary().multiVolume);
    EXPECT_EQ(walker.Summary().volume, 0);
    ace::MemberInfo m;
    ASSERT_TRUE(walker.NextMember(m));
    EXPECT_EQ(m.flags, 0x8001);
    EXPECT_EQ(m.attributes, 0x20u);
    EXPECT_EQ(m.packedSize, 8u);
    EXPECT_EQ(m.unpackedSize, 8u);
    Bytes out;
    // The callback may be called several times, and appending each piece rebuilds the whole member
    // in order.
    walker.DecodeMember(
        [&](const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); });
    EXPECT_EQ(out.size(), 8u);
    EXPECT_EQ(CrcOf(out), m.crc);
    EXPECT_FALSE(walker.NextMember(m));
    EXPECT_TRUE(walker.Message().empty());
}

TEST_F(RealArchives, NewerMethodAndEncryptedMembersAreRefused) {
    WalkResult pair = WalkAll(ReadFile("winace_type2_pair.ace"));
    ASSERT_EQ(pair.members.size(), 2u);
    for (const auto& m : pair.members) {
        EXPECT_EQ(m.info.compressionType, 2);
        EXPECT_EQ(m.outcome.error, ace::ErrUnsupported);
        // rfind at position 0 checks that the message begins with kMsgUnknownMethod while still
        // allowing text after it, such as an appended CRC error.
        EXPECT_EQ(m.outcome.message.rfind(ace::kMsgUnknownMethod, 0), 0u);
    }
    WalkResult locked = WalkAll(ReadFile("winace_encrypted.ace"));
    ASSERT_EQ(locked.members.size(), 1u);
    EXPECT_EQ(locked.members[0].info.name, "Seifenblase.bmp");
    EXPECT_EQ(locked.members[0].info.flags, 0xC001);
    EXPECT_EQ(locked.members[0].outcome.error, ace::ErrUnsupported);
    EXPECT_EQ(locked.members[0].outcome.message, ace::kMsgEncrypted);
}

TEST_F(RealArchives, ManyMembersAreAllListedPastABlockOfAnotherType) {
    const Bytes archive = ReadFile("winace_many_members.ace");
    ace::MemorySource source(archive);
    ace::ArchiveWalker walker(source, 0, archive.size());
    ASSERT_TRUE(walker.Open());
    EXPECT_EQ(walker.Summary().flags, 0xF002);
    int members = 0;
    ace::MemberInfo m;
    // The count goes on past the block of another type, so a walker that stopped at that block
    // would fall short of 360.
    while (walker.NextMember(m))
        ++members;
    EXPECT_EQ(members, 360);
    EXPECT_TRUE(walker.Message().empty());

    // The same walk at block level meets one block that is neither archive nor member header.
    ace::ExtractorState state;
    // A fresh stream over the same source starts the block walk at offset 0, independent of the
    // walker above.
    state.stream = ace::PackageStream(&source, 0, archive.size());
    ASSERT_TRUE(ace::OpenArchive(state));
    int other = 0;
    // Only blocks whose type is above kBlockMember are counted as other blocks.
    while (ace::ReadBlockHeader(state, true))
        if (state.header.type > ace::kBlockMember) ++other;
    EXPECT_EQ(other, 1);
    // Every header check passed: the walk stopped at the package's end, not at a damaged header.
    EXPECT_EQ(state.stream.Position(), static_cast<std::int64_t>(archive.size()));
}

} // namespace
