// Hand-made token streams for code shapes the round trips rarely reach: a main code with a single
// symbol, an unused length code, several blocks in one member, far distance classes.
#include "read_back.h"

#include "ace/crc32.h"
#include "ace/writer/archive_headers.h"
#include "ace/writer/block_writer.h"
#include "ace/writer/code_length_tuning.h"
#include "ace/writer/code_order.h"
#include "ace/writer/huffman_lengths.h"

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

TEST(BlockEdges, TunedCodeLengthsKeepTheRulesAndDecode) {
    // Literal frequencies of several shapes. The tuned lengths must keep every used symbol within
    // the table, not over-fill it, cost no more than plain Huffman lengths (table bits included),
    // and the block written with them must decode.
    auto shape = [](auto frequencyOf) {
        std::vector<std::uint32_t> freq(ace::kMainSymbols, 0);
        for (int s = 0; s < 256; ++s)
            freq[s] = frequencyOf(s);
        return freq;
    };
    std::uint32_t fib[256] = {1, 1};
    for (int s = 2; s < 256; ++s)
        fib[s] = s < 21 ? fib[s - 1] + fib[s - 2] : 0;
    const struct {
        const char* what;
        std::vector<std::uint32_t> freq;
    } cases[] = {
        {"one symbol", shape([](int s) { return s == 'q' ? 40u : 0u; })},
        {"two symbols", shape([](int s) { return s == 'a'   ? 1u
                                                 : s == 'z' ? 900u
                                                            : 0u; })},
        {"skewed beyond the limit", shape([&](int s) { return fib[s]; })},
        {"flat", shape([](int s) { return s >= 20 && s < 220 ? 3u : 0u; })},
        {"text with many rare symbols", shape([](int s) -> std::uint32_t {
             if (s >= 'a' && s <= 'z') return 30u + static_cast<std::uint32_t>((s * 37) % 90);
             if (s >= 32 && s < 127) return s % 3 ? 1u : 0u;
             return s == '\n' ? 60u : 0u;
         })},
    };
    std::mt19937 rng(12);
    for (const auto& c : cases) {
        std::vector<std::uint8_t> plain = ace::HuffmanLengths(c.freq, ace::kTableBits);
        while (plain.back() == 0)
            plain.pop_back();
        const auto tuned = ace::TuneCodeLengths(c.freq, plain, ace::kTableBits);
        std::uint32_t space = 0;
        for (std::size_t s = 0; s < tuned.size(); ++s) {
            EXPECT_LE(tuned[s], ace::kTableBits) << c.what;
            if (c.freq[s]) {
                EXPECT_GE(tuned[s], 1) << c.what;
            }
            if (tuned[s]) space += 1u << (ace::kTableBits - tuned[s]);
        }
        EXPECT_LE(space, 1u << ace::kTableBits) << c.what;
        EXPECT_LE(ace::TotalCodeBits(c.freq, tuned), ace::TotalCodeBits(c.freq, plain)) << c.what;
        std::vector<ace::BitCode> codes;
        EXPECT_TRUE(ace::AssignCodes(ace::kTableBits, tuned, codes)) << c.what;

        std::string expected;
        for (int s = 0; s < 256; ++s)
            expected.append(c.freq[s], static_cast<char>(s));
        std::shuffle(expected.begin(), expected.end(), rng);
        std::vector<Token> block;
        for (char ch : expected)
            block.push_back(Literal(ch));
        ASSERT_LE(block.size(), static_cast<std::size_t>(ace::kMaxBlockSymbols));
        EXPECT_EQ(DecodeBlocks({block}, expected.size(), expected), expected) << c.what;
    }
}

} // namespace
