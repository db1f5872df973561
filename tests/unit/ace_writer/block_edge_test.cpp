// Hand-made token streams for code shapes the round trips rarely reach: a main code with a single
// symbol, an unused length code, several blocks in one member, far distance classes.
#include "read_back.h"

#include "ace/crc32.h"
#include "ace/writer/archive_headers.h"
#include "ace/writer/block_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

using ace::Token;

Token Literal(char c) {
    return Token{static_cast<std::uint8_t>(c), 0, 0, 0};
}
Token Repeat(int entry, int lengthSymbol) {
    return Token{static_cast<std::uint16_t>(256 + entry), static_cast<std::uint8_t>(lengthSymbol),
                 0, 0};
}
// d is the copy distance less one.
Token NewDistance(std::uint32_t d, int lengthSymbol) {
    const int k = ace::DistanceClass(d);
    const int extra = k >= 2 ? k - 1 : 0;
    return Token{static_cast<std::uint16_t>(260 + k), static_cast<std::uint8_t>(lengthSymbol),
                 static_cast<std::uint8_t>(extra), extra ? d - (1u << extra) : 0};
}

std::string DecodeBlocks(const std::vector<std::vector<Token>>& blocks, std::size_t size,
                         const std::string& expected) {
    ace::BitWriter bits;
    for (const auto& block : blocks)
        ace::WriteBlock(bits, block);
    const auto packed = bits.Finish();
    std::vector<std::uint8_t> archive;
    ace::AppendArchiveHeader(archive, false, 0);
    ace::MemberHeaderFields h;
    h.name = "m";
    h.type = ace::kTypeLz77;
    h.packedSize = static_cast<std::uint32_t>(packed.size());
    h.unpackedSize = static_cast<std::uint32_t>(size);
    h.crc = ace::Crc32Update(ace::kCrcStart, expected.data(), expected.size());
    ace::AppendMemberHeader(archive, h);
    archive.insert(archive.end(), packed.begin(), packed.end());
    const ReadBack back = ReadArchive(archive);
    if (back.members.size() != 1) return "<no member>";
    if (!back.members[0].outcome.crcOk) return "<crc error>";
    return std::string(back.members[0].data.begin(), back.members[0].data.end());
}

TEST(BlockEdges, HandMadeStreamsDecode) {
    struct Case {
        const char* what;
        std::vector<std::vector<Token>> blocks;
        std::string expected;
    };
    const Case cases[] = {
        {"one main symbol, no lengths", {{Literal('q'), Literal('q'), Literal('q')}}, "qqq"},
        // rep 0 starts at d = 0: copy the byte before; bonus 2, so symbol 3 copies 5 bytes.
        {"lone length symbol", {{Literal('x'), Repeat(0, 3)}}, "xxxxxx"},
        {"blocks of one symbol each", {{Literal('a')}, {Literal('b')}, {Repeat(1, 0)}}, "abbb"},
        // New distance 1 (class 1) then 3 (class 2, one extra bit), bonus 2 each.
        {"distance classes",
         {{Literal('a'), Literal('b'), NewDistance(1, 0), NewDistance(3, 2)}},
         "abababab"},
        // Symbol 258 takes the third entry (d = 4) with bonus 3 and moves it to the front, where
        // symbol 256 finds it.
        {"third repeat entry",
         {{Literal('a'), Literal('b'), Literal('c'), Literal('d'), Literal('e'), NewDistance(4, 0),
           NewDistance(1, 0), NewDistance(0, 0), Repeat(2, 0), Repeat(0, 0)}},
         "abcdeababbbbabbb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeBlocks(c.blocks, c.expected.size(), c.expected), c.expected) << c.what;
}

TEST(BlockEdges, LiteralsThatWantCodesLongerThanTheTable) {
    // Fibonacci counts for 21 literals: an unlimited Huffman code would be 20 bits deep.
    std::vector<Token> block;
    std::string expected;
    std::uint32_t a = 1, b = 1;
    for (char c = 'A'; c < 'A' + 21; ++c) {
        for (std::uint32_t i = 0; i < a; ++i)
            expected += c;
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    std::mt19937 rng(5);
    std::shuffle(expected.begin(), expected.end(), rng);
    for (char c : expected)
        block.push_back(Literal(c));
    ASSERT_LE(block.size(), static_cast<std::size_t>(ace::kMaxBlockSymbols));
    EXPECT_EQ(DecodeBlocks({block}, expected.size(), expected), expected);
}

} // namespace
