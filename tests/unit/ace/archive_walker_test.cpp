/*
 * Tests the archive walker against archives built in memory from member specs. The first test
 * decodes a second member that copies bytes from the first: in a solid archive, passing over the
 * first member, by SkipMember or by NextMember alone, must still decode it so the copy finds its
 * bytes. In a non-solid archive the copy finds nothing, so the CRC check fails. Other tests check
 * that a headers-only walk lists members without decoding, that a directory member carries no
 * data, and that a window smaller than a member's dictionary is refused.
 */
#include "ace_stream_builder.h"

#include "ace/archive_reader.h"
#include "ace/extract_messages.h"
#include "ace/lz77_decoder.h"

#include <gtest/gtest.h>

namespace {

using namespace acetest;

// Two members; the second copies the first one's bytes, which only works in a solid window.
std::vector<MemberSpec> ChainedMembers() {
    const Bytes first = FromText("0123456789abcdef");
    std::vector<Token> firstTokens;
    for (auto b : first)
        firstTokens.push_back(Token::Lit(b));
    return {PackedMember(first, firstTokens),
            PackedMember(FromText("0123456789"), {Token::Match(15, 10)})};
}

TEST(ArchiveWalker, SkippingKeepsLaterSolidMembersRight) {
    struct Case {
        bool solid;
        bool skipExplicitly;
        bool secondOk;
    };
    // Cases: solid with an explicit skip, solid where NextMember passes over the first member
    // itself, and non-solid, where the second member's copy cannot reach the first member's bytes.
    for (const Case c :
         {Case{true, true, true}, Case{true, false, true}, Case{false, true, false}}) {
        const Bytes archive = ArchiveOf(ChainedMembers(), c.solid);
        ace::MemorySource source(archive);
        ace::ArchiveWalker walker(source, 0, archive.size());
        ASSERT_TRUE(walker.Open());
        ace::MemberInfo m;
        ASSERT_TRUE(walker.NextMember(m));
        if (c.skipExplicitly) {
            const ace::DecodeOutcome skipped = walker.SkipMember();
            EXPECT_EQ(skipped.decoded, c.solid); // decoded and discarded only when solid
            EXPECT_EQ(skipped.error, 0);
        }
        // When the skip was not explicit, this call must pass over the first member; in the solid
        // case it has to decode it so the window holds its bytes.
        ASSERT_TRUE(walker.NextMember(m));
        Bytes out;
        const ace::DecodeOutcome o = walker.DecodeMember(
            [&](const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); });
        // Only the non-solid case fails here: the copy in the second member reads bytes the window
        // never got, so the output's CRC does not match.
        EXPECT_EQ(o.crcOk, c.secondOk) << c.solid << c.skipExplicitly;
        if (c.secondOk) {
            EXPECT_EQ(out, FromText("0123456789"));
        }
        // A CRC mismatch still leaves no walker message, and nothing follows the second member.
        EXPECT_FALSE(walker.NextMember(m));
        EXPECT_TRUE(walker.Message().empty());
    }
}

TEST(ArchiveWalker, HeadersOnlyWalkListsWithoutDecoding) {
    // The first member claims almost 2 GiB: a listing must not decode it to reach the second.
    std::vector<MemberSpec> members = ChainedMembers();
    // The header claims far more than the 16 bytes the packed data holds, so reaching the second
    // member must rely on the header alone.
    members[0].unpackedSize = 0x7FFFFFFF;
    const Bytes archive = ArchiveOf(members, true);
    ace::MemorySource source(archive);
    ace::ArchiveWalker walker(source, 0, archive.size(), ace::WalkMode::HeadersOnly);
    ASSERT_TRUE(walker.Open());
    ace::MemberInfo m;
    ASSERT_TRUE(walker.NextMember(m));
    EXPECT_EQ(m.unpackedSize, 0x7FFFFFFFu);
    // In HeadersOnly mode DecodeMember refuses at once with a nonzero error and nothing decoded,
    // so the null sink is never called.
    const ace::DecodeOutcome refused = walker.DecodeMember(nullptr);
    EXPECT_FALSE(refused.decoded);
    EXPECT_NE(refused.error, 0);
    ASSERT_TRUE(walker.NextMember(m));
    EXPECT_EQ(m.unpackedSize, 10u);
    EXPECT_FALSE(walker.NextMember(m));
    EXPECT_TRUE(walker.Message().empty());
}

TEST(ArchiveWalker, DirectoryMembersCarryNoData) {
    MemberSpec dir = PackedMember({}, {});
    dir.name = "sub";
    // 0x10 is the DOS directory attribute bit.
    dir.attributes = 0x10;
    dir.type = 2; // whatever method a directory names
    MemberSpec file = PackedMember(FromText("x"), {});
    file.name = "sub\\x";
    WalkResult r = WalkAll(ArchiveOf({dir, file}, true));
    ASSERT_EQ(r.members.size(), 2u);
    EXPECT_TRUE(r.members[0].info.IsDirectory());
    // A directory counts as CRC-ok with no error even though its method type names no real method.
    EXPECT_TRUE(r.members[0].outcome.crcOk);
    EXPECT_EQ(r.members[0].outcome.error, 0);
    EXPECT_EQ(r.members[1].output, FromText("x"));
}

TEST(ArchiveWalker, SmallerWindowRefusesLargerDictionaries) {
    struct Case {
        std::uint16_t parameter; // dictionary 2^(10 + low bits)
        int error;
    };
    // With the parameter's low bits 6 the dictionary is 2^16, which fits the 16-bit window; 7
    // gives 2^17, which does not and yields ErrNoMemory.
    for (const Case c : {Case{6, ace::ErrNone}, Case{7, ace::ErrNoMemory}}) {
        MemberSpec member = PackedMember(FromText("ab"), {Token::Lit('a'), Token::Lit('b')});
        member.parameter = c.parameter;
        const Bytes archive = ArchiveOf({member}, false);
        ace::MemorySource source(archive);
        ace::ExtractorState state;
        std::string reported;
        state.reportError = [&](const std::string& text) { reported += text; };
        state.stream = ace::PackageStream(&source, 0, archive.size());
        // The window is fixed before the archive opens, so StartMember must check each member's
        // dictionary against windowBits.
        ASSERT_TRUE(ace::AllocateWindow(state, 16));
        EXPECT_EQ(state.windowBits, 16);
        ASSERT_TRUE(ace::OpenArchive(state));
        ASSERT_TRUE(ace::ReadBlockHeader(state, true));
        ace::StartMember(state);
        EXPECT_EQ(state.extractError, c.error) << c.parameter;
        // Only a refused member reports text, and it is exactly kMsgDictionaryTooLarge.
        EXPECT_EQ(reported, c.error ? ace::kMsgDictionaryTooLarge : "") << c.parameter;
        if (c.error == ace::ErrNone) {
            std::uint8_t chunk[ace::kChunkSize];
            // Both literal bytes come back in one chunk, and the running member CRC then equals
            // the one stored in the spec.
            EXPECT_EQ(ace::ReadMemberChunk(state, chunk, sizeof chunk), 2u);
            EXPECT_EQ(state.memberCrc, member.crc);
        }
    }
}

} // namespace
