#include "ace_stream_builder.h"

#include "ace/archive_reader.h"
#include "ace/crc32.h"
#include "ace/extract_messages.h"
#include "ace/extractor_state.h"
#include "ace/lz77_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace acetest;
using T = Token;

Bytes RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng());
    return b;
}

std::vector<Token> Literals(const Bytes& bytes) {
    std::vector<Token> t;
    for (auto b : bytes)
        t.push_back(T::Lit(b));
    return t;
}

// Appends `length` bytes copied from `back` bytes behind the end, one at a time.
void CopyBack(Bytes& out, std::size_t back, unsigned length) {
    for (unsigned i = 0; i < length; ++i)
        out.push_back(out[out.size() - back]);
}

WalkResult DecodeOne(const Bytes& content, const std::vector<Token>& tokens) {
    return WalkAll(ArchiveOf({PackedMember(content, tokens)}, false));
}

void ExpectDecodes(const Bytes& content, const std::vector<Token>& tokens) {
    WalkResult r = DecodeOne(content, tokens);
    ASSERT_TRUE(r.opened) << r.openMessage;
    ASSERT_EQ(r.members.size(), 1u);
    EXPECT_EQ(r.members[0].outcome.error, 0) << r.members[0].outcome.message;
    EXPECT_TRUE(r.members[0].outcome.crcOk);
    EXPECT_EQ(r.members[0].output, content);
}

TEST(Lz77Decoder, NewDistanceBonusDependsOnTheDistance) {
    // d: bonus 2 up to 255, 3 up to 8191, 4 from 8192; the trailing literal shows the length.
    for (std::uint32_t d : {0u, 1u, 2u, 255u, 256u, 8191u, 8192u, 9000u}) {
        Bytes content = RandomBytes(9100, d);
        std::vector<Token> tokens = Literals(content);
        const unsigned bonus = d <= 255 ? 2 : d <= 8191 ? 3 : 4;
        tokens.push_back(T::Match(d, bonus + 5));
        CopyBack(content, d + 1, bonus + 5);
        tokens.push_back(T::Lit('!'));
        content.push_back('!');
        ExpectDecodes(content, tokens);
    }
}

TEST(Lz77Decoder, RepeatSymbolsMoveTheirEntryToTheFront) {
    Bytes content = RandomBytes(300, 1);
    std::vector<Token> tokens = Literals(content);
    const std::uint32_t x = 40, c = 30, b = 20, a = 10;
    for (std::uint32_t d : {x, c, b, a}) { // list becomes (a, b, c, x)
        tokens.push_back(T::Match(d, 2));
        CopyBack(content, d + 1, 2);
    }
    tokens.push_back(T::Again(2, 3)); // symbol 258: distance c, bonus 3 -> (c, a, b, x)
    CopyBack(content, c + 1, 3);
    tokens.push_back(T::Again(0, 2)); // c again, list unchanged
    CopyBack(content, c + 1, 2);
    tokens.push_back(T::Again(1, 2)); // a -> (a, c, b, x)
    CopyBack(content, a + 1, 2);
    tokens.push_back(T::Again(3, 3)); // x -> (x, a, c, b)
    CopyBack(content, x + 1, 3);
    tokens.push_back(T::Again(3, 4)); // b
    CopyBack(content, b + 1, 4);
    ExpectDecodes(content, tokens);
}

TEST(Lz77Decoder, LongDistancesUseTheirExtraBits) {
    Bytes content = RandomBytes(70000, 3);
    std::vector<Token> tokens = Literals(content);
    for (std::uint32_t d : {65535u, 4096u, 69999u}) {
        tokens.push_back(T::Match(d, 200));
        CopyBack(content, d + 1, 200);
    }
    tokens.push_back(T::Match(0, 257)); // run of one byte
    CopyBack(content, 1, 257);
    tokens.push_back(T::Match(9000, 259)); // the longest match
    CopyBack(content, 9001, 259);
    ExpectDecodes(content, tokens);
}

TEST(Lz77Decoder, RepeatBeforeAnyNewDistanceCopiesTheByteBeforeP) {
    // Within a member.
    ExpectDecodes(FromText("abbb"), {T::Lit('a'), T::Lit('b'), T::Again(1, 2)});
    // Across members of a solid archive: the byte belongs to the previous member.
    WalkResult r =
        WalkAll(ArchiveOf({PackedMember(FromText("xy"), Literals(FromText("xy"))),
                           PackedMember(FromText("yyyz"), {T::Again(0, 3), T::Lit('z')})},
                          true));
    ASSERT_EQ(r.members.size(), 2u);
    EXPECT_EQ(r.members[1].output, FromText("yyyz"));
    EXPECT_TRUE(r.members[1].outcome.crcOk);
}

TEST(Lz77Decoder, SolidMembersCopyFromStoredAndPackedPredecessors) {
    const Bytes first = RandomBytes(500, 4), stored = RandomBytes(300, 5);
    Bytes third;
    third.insert(third.end(), stored.begin(), stored.begin() + 100); // from the stored member
    third.insert(third.end(), first.begin(), first.begin() + 50);    // from the first member
    const std::vector<Token> tokens{T::Match(299, 100), T::Match(500 + 300 + 100 - 1, 50)};
    WalkResult r = WalkAll(ArchiveOf({PackedMember(first, Literals(first)),
                                      PackedMember(stored, {}), PackedMember(third, tokens)},
                                     true));
    ASSERT_EQ(r.members.size(), 3u);
    for (const auto& m : r.members)
        EXPECT_TRUE(m.outcome.crcOk) << m.info.name;
    EXPECT_EQ(r.members[2].output, third);

    // Not solid: each member starts at window position 0, so the same copy reads other bytes.
    WalkResult plain = WalkAll(ArchiveOf({PackedMember(first, Literals(first)),
                                          PackedMember(stored, {}), PackedMember(third, tokens)},
                                         false));
    ASSERT_EQ(plain.members.size(), 3u);
    EXPECT_FALSE(plain.members[2].outcome.crcOk);
    EXPECT_EQ(plain.members[2].outcome.message, ace::kMsgCrcError);
}

TEST(Lz77Decoder, OverlappingCopiesRepeatTheirPatternAtEveryGapAndLength) {
    // Copies overlap their own output when the distance is shorter than the length; the result
    // is that of a byte-at-a-time copy, whatever shortcut the decoder takes.
    Bytes content = RandomBytes(40, 3);
    std::vector<Token> tokens = Literals(content);
    for (std::uint32_t gap = 1; gap <= 20; ++gap) {
        for (unsigned length : {4u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 64u, 200u, 257u}) {
            tokens.push_back(T::Match(gap - 1, length));
            CopyBack(content, gap, length);
            tokens.push_back(T::Lit(static_cast<std::uint8_t>(gap * 7 + length)));
            content.push_back(static_cast<std::uint8_t>(gap * 7 + length));
        }
    }
    ExpectDecodes(content, tokens);
}

TEST(Lz77Decoder, ChunksStopAtTheTargetAndKeepAnOverrunningMatch) {
    Bytes content = RandomBytes(1788, 6);
    std::vector<Token> tokens = Literals(content);
    tokens.push_back(T::Match(100, 257)); // starts at 1788, ends 256 bytes past the target
    CopyBack(content, 101, 257);
    const Bytes tail = RandomBytes(2000, 7);
    for (auto b : tail)
        tokens.push_back(T::Lit(b));
    content.insert(content.end(), tail.begin(), tail.end());
    WalkResult r = DecodeOne(content, tokens);
    ASSERT_EQ(r.members.size(), 1u);
    EXPECT_EQ(r.members[0].output, content);
    EXPECT_EQ(r.members[0].chunks, (std::vector<std::size_t>{2045, 1789, 211}));
}

TEST(Lz77Decoder, LoneSymbolCodesSpendOneBitPerSymbol) {
    // 'Q' alone with length 5 fills the first 64 entries and is sent with one 0 bit. The next
    // block starts with nine bits of 15, so the last 'Q' still sees five zero bits.
    BlockCodes lone;
    lone.mainLengths.assign(283, 0);
    lone.mainLengths['Q'] = 5;
    lone.lengthLengths.assign(256, 0);
    BlockCodes small;
    small.mainLengths.assign(16, 0);
    small.mainLengths[1] = 1;
    small.mainLengths[2] = 1;
    BitWriter bits;
    PutBlock(bits, std::vector<Token>(40, T::Lit('Q')), lone);
    PutBlock(bits, {T::Lit(1), T::Lit(2)}, small);
    const Bytes content = FromText(std::string(40, 'Q') + "\x01\x02");
    MemberSpec member = PackedMember(content, {});
    member.type = 1;
    member.data = bits.Finish();
    WalkResult r = WalkAll(ArchiveOf({member}, false));
    ASSERT_EQ(r.members.size(), 1u);
    EXPECT_EQ(r.members[0].output, content);
}

TEST(Lz77Decoder, ZeroSymbolBlockReadsTheNextCodesFirst) {
    BitWriter bits;
    // A block announcing 0 symbols still decodes the symbols behind its codes: the count only
    // triggers new codes when it is 0 before a symbol.
    PutBlock(bits, Literals(FromText("hello")), {}, 0);
    MemberSpec member = PackedMember(FromText("hello"), {});
    member.type = 1;
    member.data = bits.Finish();
    WalkResult r = WalkAll(ArchiveOf({member}, false));
    ASSERT_EQ(r.members.size(), 1u);
    EXPECT_EQ(r.members[0].output, FromText("hello"));
}

TEST(Lz77Decoder, CodesReadAcrossABufferRefillDecodeAsAnywhereElse) {
    // Blocks of a few symbols are mostly code lengths, so the buffer's refills fall inside them
    // at many bit offsets; varying codes give the pre-code steps varying widths.
    std::mt19937 rng(21);
    BitWriter bits;
    Bytes content;
    for (int block = 0; block < 400; ++block) {
        BlockCodes codes;
        for (auto& l : codes.mainLengths)
            l = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0 : 9 + rng() % 2);
        for (auto& l : codes.lengthLengths)
            l = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : 8 + rng() % 3);
        std::vector<Token> tokens;
        for (unsigned k = 1 + rng() % 3; k > 0; --k) {
            std::uint8_t b;
            do
                b = static_cast<std::uint8_t>(rng());
            while (codes.mainLengths[b] == 0);
            tokens.push_back(T::Lit(b));
            content.push_back(b);
        }
        PutBlock(bits, tokens, codes);
    }
    MemberSpec member = PackedMember(content, {});
    member.type = 1;
    member.data = bits.Finish();
    ASSERT_GT(member.data.size(), 3 * 4096u);
    WalkResult r = WalkAll(ArchiveOf({member}, false));
    ASSERT_EQ(r.members.size(), 1u);
    EXPECT_EQ(r.members[0].outcome.error, 0) << r.members[0].outcome.message;
    EXPECT_EQ(r.members[0].output, content);
}

TEST(Lz77Decoder, EmptyMemberKeepsTheStartRegister) {
    MemberSpec member = PackedMember({}, {T::Lit('a')});
    member.unpackedSize = 0;
    member.crc = ace::kCrcStart;
    WalkResult r = WalkAll(ArchiveOf({member, PackedMember({}, {})}, false));
    ASSERT_EQ(r.members.size(), 2u);
    for (const auto& m : r.members) {
        EXPECT_TRUE(m.chunks.empty());
        EXPECT_TRUE(m.outcome.crcOk);
        EXPECT_EQ(m.info.crc, ace::kCrcStart);
    }
}

TEST(Lz77Decoder, DictionaryLargerThanTheWindowIsRefused) {
    struct Case {
        std::uint16_t parameter;
        int error;
        std::string message;
    };
    for (const Case& c : {Case{10, ace::ErrNone, ""}, Case{0x1A, ace::ErrNone, ""},
                          Case{11, ace::ErrNoMemory, ace::kMsgDictionaryTooLarge}}) {
        MemberSpec member = PackedMember(FromText("abc"), Literals(FromText("abc")));
        member.parameter = c.parameter;
        WalkResult r = WalkAll(ArchiveOf({member}, false));
        ASSERT_EQ(r.members.size(), 1u);
        EXPECT_EQ(r.members[0].outcome.error, c.error) << c.parameter;
        EXPECT_EQ(r.members[0].outcome.message, c.message) << c.parameter;
        EXPECT_EQ(r.members[0].output.empty(), c.error != ace::ErrNone) << c.parameter;
    }
}

TEST(Lz77Decoder, UnknownMethodAndEncryptedMembersAreRefused) {
    MemberSpec unknown = PackedMember(FromText("abc"), {});
    unknown.type = 5;
    MemberSpec locked = PackedMember(FromText("abc"), {}, 0x4001);
    WalkResult r = WalkAll(ArchiveOf({unknown, locked, PackedMember(FromText("ok"), {})}, false));
    ASSERT_EQ(r.members.size(), 3u);
    EXPECT_EQ(r.members[0].outcome.error, ace::ErrUnsupported);
    EXPECT_EQ(r.members[0].outcome.message,
              std::string(ace::kMsgUnknownMethod) + ace::kMsgCrcError);
    EXPECT_EQ(r.members[1].outcome.error, ace::ErrUnsupported);
    EXPECT_EQ(r.members[1].outcome.message, ace::kMsgEncrypted);
    EXPECT_TRUE(r.members[2].outcome.crcOk);
}

TEST(Lz77Decoder, BrokenCodeDeliversTheTargetAndGoesOnWithTheNextBits) {
    // A main length of 12 cannot be built into an 11-bit table: the first chunk counts as
    // complete with 1789 window bytes, then the next chunk reads fresh codes.
    BlockCodes broken;
    broken.mainLengths.assign(283, 0);
    broken.mainLengths[0] = 1;
    broken.mainLengths[1] = 12;
    BitWriter bits;
    PutCodeLengths(bits, broken.mainLengths);
    PutBlock(bits, Literals(FromText("after")));
    MemberSpec member = PackedMember(FromText("x"), {});
    member.type = 1;
    member.unpackedSize = 1789 + 5;
    member.data = bits.Finish();
    WalkResult r = WalkAll(ArchiveOf({member}, false));
    ASSERT_EQ(r.members.size(), 1u);
    ASSERT_EQ(r.members[0].chunks, (std::vector<std::size_t>{1789, 5}));
    EXPECT_FALSE(r.members[0].outcome.crcOk);
    // The second chunk starts at the same window position as the first.
    EXPECT_EQ(Bytes(r.members[0].output.begin() + 1789, r.members[0].output.end()),
              FromText("after"));
}

TEST(Lz77Decoder, BrokenCodeOfALaterBlockStartsTheNextChunkWithNewCodes) {
    // The first block runs across the first chunk into the second; the second block's main code
    // is over-full. The second chunk counts as complete, and the third reads the third block's
    // codes instead of decoding the first block's leftover count with half-built tables.
    const Bytes first = RandomBytes(1789 + 3, 7);
    BlockCodes broken;
    broken.mainLengths.assign(283, 0);
    broken.mainLengths[0] = 1;
    broken.mainLengths[1] = 12;
    BitWriter bits;
    PutBlock(bits, Literals(first));
    PutCodeLengths(bits, broken.mainLengths);
    PutBlock(bits, Literals(FromText("after")));
    MemberSpec member = PackedMember(FromText("x"), {});
    member.type = 1;
    member.unpackedSize = 1789 + 1789 + 5;
    member.data = bits.Finish();
    WalkResult r = WalkAll(ArchiveOf({member}, false));
    ASSERT_EQ(r.members.size(), 1u);
    const Bytes& out = r.members[0].output;
    ASSERT_EQ(r.members[0].chunks, (std::vector<std::size_t>{1789, 1789, 5}));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + first.size()), first);
    EXPECT_EQ(Bytes(out.end() - 5, out.end()), FromText("after"));
    EXPECT_FALSE(r.members[0].outcome.crcOk);
}

TEST(Lz77Decoder, MemberClaimingMoreThanItsPackedDataEndsWhenTheDataIsUsedUp) {
    // "hello" packed, but the header claims almost 2 GiB: once the data area is read and the
    // bits behind it are used up the member ends, far short of its claim, and fails its CRC.
    const Bytes content = FromText("hello");
    MemberSpec member = PackedMember(content, Literals(content));
    member.unpackedSize = 0x7FFFFFFF;
    WalkResult r = WalkAll(ArchiveOf({member, PackedMember(FromText("next"), {})}, true));
    ASSERT_EQ(r.members.size(), 2u);
    const WalkedMember& m = r.members[0];
    EXPECT_EQ(Bytes(m.output.begin(), m.output.begin() + 5), content);
    // A few chunks at most: each consumes bits, and the data holds a few hundred.
    EXPECT_LT(m.output.size(), 1u << 20);
    EXPECT_FALSE(m.outcome.crcOk);
    EXPECT_EQ(m.outcome.error, ace::ErrNone);
    EXPECT_EQ(m.outcome.message, ace::kMsgCrcError);
    EXPECT_TRUE(r.members[1].outcome.crcOk);

    // The package ends inside a data area that claims 1 GiB: the data is used up where the
    // package ends, not after a billion bytes that never come.
    member.claimedPackedSize = 0x40000000;
    const WalkResult cut = WalkAll(ArchiveOf({member}, false));
    ASSERT_EQ(cut.members.size(), 1u);
    EXPECT_LT(cut.members[0].output.size(), 1u << 20);
    EXPECT_FALSE(cut.members[0].outcome.crcOk);
}

TEST(Lz77Decoder, ZeroSymbolBlockCountWrapsAsASixteenBitCount) {
    // A block announcing 0 symbols goes on through -1 ... -32768, 32767 ... 1: 65536 symbols
    // with one code before the next codes are read.
    BlockCodes one;
    one.mainLengths.assign(283, 0);
    one.mainLengths['a'] = 1;
    one.mainLengths['b'] = 1;
    std::vector<Token> tokens(65536, T::Lit('a'));
    BitWriter bits;
    PutBlock(bits, tokens, one, 0);
    PutBlock(bits, Literals(FromText("xyz")));
    Bytes content(65536, 'a');
    content.push_back('x');
    content.push_back('y');
    content.push_back('z');
    MemberSpec member = PackedMember(content, {});
    member.type = 1;
    member.data = bits.Finish();
    WalkResult r = WalkAll(ArchiveOf({member}, false));
    ASSERT_EQ(r.members.size(), 1u);
    EXPECT_EQ(r.members[0].output, content);
    EXPECT_TRUE(r.members[0].outcome.crcOk);
}

// The symbol loop exists twice, for every processor and for newer ones; both decode alike. A
// member of all kinds of tokens: literals, new distances of every class the content reaches,
// repeats of each recent entry, overlapping and long copies.
TEST(Lz77Decoder, LoopsForEveryAndForNewerProcessorsDecodeAlike) {
    std::mt19937 rng(23);
    Bytes content = RandomBytes(64, 24);
    std::vector<Token> tokens = Literals(content);
    std::uint32_t recent[4] = {0, 0, 0, 0};
    while (content.size() < 300000) {
        const unsigned kind = rng() % 8;
        const unsigned length = 4 + rng() % 254;
        if (kind < 3) {
            const std::uint8_t b = static_cast<std::uint8_t>(rng() % 4);
            tokens.push_back(T::Lit(b));
            content.push_back(b);
        } else if (kind < 6) {
            // Short distances (overlapping copies) as often as long ones.
            const auto most = static_cast<std::uint32_t>(content.size());
            const std::uint32_t back =
                1 + static_cast<std::uint32_t>(rng() % (rng() % 2 ? std::min(most, 40u) : most));
            tokens.push_back(T::Match(back - 1, length));
            CopyBack(content, back, length);
            recent[3] = recent[2];
            recent[2] = recent[1];
            recent[1] = recent[0];
            recent[0] = back - 1;
        } else {
            const unsigned e = rng() % 4;
            const std::uint32_t d = recent[e];
            tokens.push_back(T::Again(e, length));
            CopyBack(content, d + 1, length);
            for (unsigned i = e; i > 0; --i)
                recent[i] = recent[i - 1];
            recent[0] = d;
        }
    }
    for (const bool newer : {true, false}) {
        ace::UseNewerInstructions(newer);
        SCOPED_TRACE(newer);
        ExpectDecodes(content, tokens);
    }
    ace::UseNewerInstructions(true);
}

// With 11-bit codes throughout, a literal and a match of the farthest distance class (21
// distance bits) take 54 bits: nearly all that one top-up brings in. The symbol after them must
// still be read from whole bits, by every loop. (Such a distance reaches round the window: 2^21
// and more back is, in a window of 2^20 bytes, the distance less those 2^21.)
TEST(Lz77Decoder, LiteralAndFarthestMatchWithTheLongestCodesLeaveTheNextSymbolWhole) {
    std::mt19937 rng(31);
    BlockCodes codes;
    std::fill(codes.mainLengths.begin(), codes.mainLengths.end(), 11);
    std::fill(codes.lengthLengths.begin(), codes.lengthLengths.end(), 11);
    Bytes content = RandomBytes(1000, 32);
    std::vector<Token> tokens = Literals(content);
    for (int pair = 0; pair < 6000; ++pair) {
        const auto b = static_cast<std::uint8_t>(rng());
        tokens.push_back(T::Lit(b));
        content.push_back(b);
        const auto back = 1 + static_cast<std::uint32_t>(rng() % 900);
        const unsigned length = 4 + rng() % 30;
        tokens.push_back(T::Match((1u << 21) + back - 1, length));
        CopyBack(content, back, length);
    }
    BitWriter bits;
    for (std::size_t i = 0; i < tokens.size(); i += 32767)
        PutBlock(bits,
                 std::vector<Token>(tokens.begin() + i,
                                    tokens.begin() + std::min(tokens.size(), i + 32767)),
                 codes);
    MemberSpec member = PackedMember(content, {});
    member.type = 1;
    member.data = bits.Finish();
    for (const bool newer : {true, false}) {
        ace::UseNewerInstructions(newer);
        SCOPED_TRACE(newer);
        WalkResult r = WalkAll(ArchiveOf({member}, false));
        ASSERT_EQ(r.members.size(), 1u);
        EXPECT_EQ(r.members[0].outcome.error, 0) << r.members[0].outcome.message;
        EXPECT_TRUE(r.members[0].outcome.crcOk);
        EXPECT_TRUE(r.members[0].output == content);
    }
    ace::UseNewerInstructions(true);
}

// Decodes the members of `archive` with a 64 KiB window, which their data goes round; `inPlace`
// takes the chunks where they stand in the window, as the archive walker does.
struct SmallWindowResult {
    std::vector<Bytes> outputs;
    std::vector<bool> crcOk;
};
SmallWindowResult DecodeInSmallWindow(const Bytes& archive, bool inPlace = false) {
    SmallWindowResult r;
    ace::MemorySource source(archive);
    ace::ExtractorState state;
    state.stream = ace::PackageStream(&source, 0, archive.size());
    if (!ace::AllocateWindow(state, 16) || !ace::OpenArchive(state)) return r;
    while (ace::ReadBlockHeader(state, true)) {
        if (state.header.type != ace::kBlockMember) continue;
        ace::StartMember(state);
        Bytes output;
        std::uint8_t chunk[ace::kChunkSize];
        for (;;) {
            const ace::MemberChunk got =
                inPlace ? ace::ReadMemberChunkInPlace(state, chunk, sizeof chunk)
                        : ace::MemberChunk{chunk, ace::ReadMemberChunk(state, chunk, sizeof chunk)};
            if (got.size == 0) break;
            output.insert(output.end(), got.data, got.data + got.size);
        }
        r.outputs.push_back(output);
        r.crcOk.push_back(state.memberCrc == state.member.crc);
    }
    return r;
}

constexpr std::uint32_t kSmallWindow = 1u << 16;

TEST(Lz77Decoder, CopiesFromNearlyAWindowBackReadTheBytesAsTheyWere) {
    // The member goes round the window. Copies from a window or nearly a window back read bytes
    // just ahead of P, even right behind a copy that ends there, and copies from just before
    // the window's end run on from its start.
    constexpr std::uint32_t kWindow = kSmallWindow;
    Bytes content = RandomBytes(kWindow + 300, 9);
    std::vector<Token> tokens = Literals(content);
    auto copy = [&](std::uint32_t back, unsigned length) {
        tokens.push_back(T::Match(back - 1, length));
        CopyBack(content, back, length);
    };
    auto literal = [&](std::uint8_t b) {
        tokens.push_back(T::Lit(b));
        content.push_back(b);
    };
    copy(100, 20);
    copy(kWindow - 3, 40); // from 3 bytes ahead of P, where the copy before ended
    copy(kWindow, 30);     // from P itself: the bytes a window back
    literal('a');
    copy(kWindow - 1, 4);
    copy(17, 2);
    copy(kWindow - 20, 259);
    // Its source ends 8 bytes before the window's end and goes on at its start.
    copy(static_cast<std::uint32_t>(content.size() % kWindow) + 8, 30);
    for (unsigned back : {kWindow - 31, kWindow - 32, kWindow - 33, 5u, kWindow - 2})
        copy(back, 35);
    // The same across chunk ends: most chunks end with the first copy of a pair.
    for (unsigned i = 0; i < 300; ++i) {
        copy(100, 20 + i % 5);
        copy(kWindow - 3, 40);
    }

    MemberSpec member = PackedMember(content, tokens);
    member.parameter = 6; // a 2^16 dictionary
    // Chunks taken in place come from the window, and are copied out where they run round it.
    for (const bool inPlace : {false, true}) {
        const SmallWindowResult r = DecodeInSmallWindow(ArchiveOf({member}, false), inPlace);
        ASSERT_EQ(r.outputs.size(), 1u);
        EXPECT_EQ(r.outputs[0], content) << inPlace;
        EXPECT_TRUE(r.crcOk[0]) << inPlace;
    }
}

TEST(Lz77Decoder, CopiesLeaveTheBytesAheadForLaterCodes) {
    // Members of one solid archive whose data goes round a 64 KiB window. Some blocks have a code
    // without the distance class that reaches a window back; copies in those blocks need not keep
    // the bytes ahead of P they spill over, except where a later copy may still read them: in
    // the next member, in the next block, or through a recent distance. A block whose code has
    // the class keeps them all along.
    Bytes history;
    std::vector<Token> tokens;
    auto literals = [&](std::size_t count, unsigned seed) {
        for (auto b : RandomBytes(count, seed)) {
            tokens.push_back(T::Lit(b));
            history.push_back(b);
        }
    };
    auto copy = [&](std::uint32_t back, unsigned length) {
        tokens.push_back(T::Match(back - 1, length));
        CopyBack(history, back, length);
    };
    auto again = [&](std::uint32_t entry, std::uint32_t back, unsigned length) {
        tokens.push_back(T::Again(entry, length));
        CopyBack(history, back, length);
    };
    BlockCodes nearOnly;
    for (int sym = ace::kDistanceSymbolBase + 16; sym < ace::kMainSymbols; ++sym)
        nearOnly.mainLengths[sym] = 0;
    BitWriter bits;
    // A block of the tokens gathered; -1: as many symbols as tokens.
    auto block = [&](const BlockCodes& codes, int claimed = -1) {
        for (std::size_t at = 0; at < tokens.size(); at += 30000) {
            const std::size_t stop = std::min(tokens.size(), at + 30000);
            PutBlock(bits, std::vector<Token>(tokens.begin() + at, tokens.begin() + stop), codes,
                     stop == tokens.size() ? claimed : -1);
        }
        tokens.clear();
    };
    std::vector<MemberSpec> members;
    std::size_t memberStart = 0;
    auto member = [&] {
        MemberSpec m = PackedMember(
            Bytes(history.begin() + static_cast<std::ptrdiff_t>(memberStart), history.end()), {});
        m.type = 1;
        m.data = bits.Finish();
        m.parameter = 6; // a 2^16 dictionary
        members.push_back(m);
        bits = BitWriter();
        memberStart = history.size();
    };

    // 1: round the window with near copies, the last block claiming more symbols than come.
    literals(kSmallWindow + 300, 10);
    for (unsigned i = 0; i < 300; ++i)
        copy(100, 20 + i % 5);
    block(nearOnly, 32767);
    member();
    // 2: from right where the first member's last copy ended.
    for (std::uint32_t back : {kSmallWindow - 3, kSmallWindow, kSmallWindow - 31, 100u})
        copy(back, 40);
    block({});
    member();
    // 3: a near block that ends within a chunk, and a far copy in the next block.
    literals(2000, 11);
    copy(100, 20);
    block(nearOnly);
    copy(kSmallWindow - 3, 40);
    literals(10, 12);
    block({});
    member();
    // 4: a far distance, then a near block that copies with it again two chunks later.
    literals(100, 13);
    copy(kSmallWindow - 5, 40);
    block({});
    literals(4000, 14);
    copy(100, 20);
    again(1, kSmallWindow - 5, 40);
    literals(10, 15);
    block(nearOnly, 32767);
    member();
    // 5: a far copy right behind a near one, two chunks into a block whose code has the class.
    literals(4000, 16);
    copy(100, 20);
    copy(kSmallWindow - 3, 40);
    literals(10, 17);
    block({}, 32767);
    member();
    // 6: a near block that ends within a chunk, and in the next block, whose code has the
    // class, in the same chunk, a far copy right behind a near one (with enough symbols behind
    // them that the near one may spill over).
    literals(2000, 18);
    copy(100, 20);
    block(nearOnly);
    copy(100, 20);
    copy(kSmallWindow - 3, 40);
    literals(50, 19);
    block({});
    member();

    const SmallWindowResult r = DecodeInSmallWindow(ArchiveOf(members, true));
    ASSERT_EQ(r.outputs.size(), members.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto from = history.begin() + static_cast<std::ptrdiff_t>(at);
        at += members[i].unpackedSize;
        EXPECT_EQ(r.outputs[i], Bytes(from, history.begin() + static_cast<std::ptrdiff_t>(at)))
            << "member " << i + 1;
        EXPECT_TRUE(r.crcOk[i]) << "member " << i + 1;
    }
}

} // namespace
