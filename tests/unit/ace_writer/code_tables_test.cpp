// Code construction on the writer's side: the decoder's sort order, code assignment, length
// limiting and the bit packing.
#include "ace/code_tables.h"
#include "ace/writer/bit_writer.h"
#include "ace/writer/code_order.h"
#include "ace/writer/huffman_lengths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace {

using ace::AssignCodes;
using ace::BitCode;

TEST(CodeOrder, WorkedExampleGivesTheDecodersCodes) {
    // Lengths (2, 2, 3, 2, 3, 0) in a 3-bit table: 00 for 1, 01 for 3, 10 for 0, 110 for 2,
    // 111 for 4 -- equal lengths do not come out in symbol order.
    std::vector<std::uint8_t> lengths = {2, 2, 3, 2, 3, 0};
    std::vector<std::uint16_t> symbols = {0, 1, 2, 3, 4, 5};
    // The pairs are sorted by falling length, and ties do not come out in symbol order (4 before
    // 2, then 0, 3, 1). Symbol 5, the only unused one, ends up last.
    ace::SortLengthPairs(lengths.data(), symbols.data(), 5);
    EXPECT_EQ(symbols, (std::vector<std::uint16_t>{4, 2, 0, 3, 1, 5}));

    std::vector<BitCode> codes;
    ASSERT_TRUE(AssignCodes(3, {2, 2, 3, 2, 3, 0}, codes));
    // Each pair is {bits, length}. For example, {6, 3} for symbol 2 is the code 110 in three bits,
    // and the unused symbol 5 gets {0, 0}.
    const std::vector<BitCode> expected = {{2, 2}, {0, 2}, {6, 3}, {1, 2}, {7, 3}, {0, 0}};
    for (std::size_t s = 0; s < expected.size(); ++s) {
        EXPECT_EQ(codes[s].bits, expected[s].bits) << "symbol " << s;
        EXPECT_EQ(codes[s].length, expected[s].length) << "symbol " << s;
    }
}

// Length s*7 mod 12 visits all twelve values 0..11 because 7 and 12 share no factor, so each
// length is shared by about 24 of the 283 symbols.
TEST(CodeOrder, SortIsDescendingForManyTies) {
    std::vector<std::uint8_t> lengths;
    std::vector<std::uint16_t> symbols;
    for (int s = 0; s < 283; ++s) {
        lengths.push_back(static_cast<std::uint8_t>((s * 7) % 12));
        symbols.push_back(static_cast<std::uint16_t>(s));
    }
    ace::SortLengthPairs(lengths.data(), symbols.data(), 282);
    for (std::size_t i = 1; i < lengths.size(); ++i)
        EXPECT_GE(lengths[i - 1], lengths[i]);
    // Sorting the symbols back must give 0..282 exactly once each, which shows the sort only
    // permuted the pairs.
    std::sort(symbols.begin(), symbols.end());
    for (int s = 0; s < 283; ++s)
        EXPECT_EQ(symbols[s], s);
}

TEST(CodeOrder, SpecialCases) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> lengths;
        bool fits;
        int loneSymbol; // -1: no lone symbol
    };
    const Case cases[] = {
        {"lone one-bit symbol", {0, 0, 1, 0}, true, 2},
        // The decoder matches it on five zero bits but consumes one: no code can say that.
        {"lone longer symbol", {0, 0, 5, 0}, false, -1},
        {"nothing used", {0, 0, 0}, true, -1},
        {"over-full code", {1, 1, 1}, false, -1},
        {"longer than the table", {1, 12, 12}, false, -1},
    };
    for (const Case& c : cases) {
        std::vector<BitCode> codes;
        // With an 11-bit table, {1, 1, 1} fails because three one-bit codes need 1.5 times the
        // space. {1, 12, 12} fails because 12 exceeds the table. A single used symbol is accepted
        // only when its length is 1.
        EXPECT_EQ(AssignCodes(11, c.lengths, codes), c.fits) << c.what;
        if (c.loneSymbol >= 0) {
            // A lone symbol gets the one-bit code 0.
            EXPECT_EQ(codes[c.loneSymbol].length, 1) << c.what;
            EXPECT_EQ(codes[c.loneSymbol].bits, 0u) << c.what;
        }
    }
}

// Fibonacci frequencies make each plain Huffman merge absorb the previous tree, so 30 symbols
// would want codes up to 29 bits deep, beyond both limits tried.
TEST(HuffmanLengths, SkewedFrequenciesAreLimitedAndComplete) {
    // Fibonacci weights want a code as deep as the alphabet is long.
    std::vector<std::uint32_t> freq(30);
    freq[0] = freq[1] = 1;
    for (std::size_t i = 2; i < freq.size(); ++i)
        freq[i] = freq[i - 1] + freq[i - 2];
    for (int limit : {7, 11}) {
        const auto lengths = ace::HuffmanLengths(freq, limit);
        double kraft = 0;
        for (auto l : lengths) {
            ASSERT_GE(l, 1);
            ASSERT_LE(l, limit);
            // Each code of length l takes 2^-l of the code space. The sums are exact in a double
            // because they are sums of powers of two, which is what lets EXPECT_DOUBLE_EQ demand
            // exactly 1.
            kraft += 1.0 / (1u << l);
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0) << "limit " << limit;
        // Frequencies rise with the index, so the last symbol is the most frequent.
        EXPECT_LE(lengths.back(), lengths.front()); // frequent symbols never get longer codes
    }
}

TEST(HuffmanLengths, LimitedCodesAreTheCheapest) {
    // Every length assignment within the limit that Kraft allows, against the chooser's.
    struct Case {
        std::vector<std::uint32_t> freq;
        int limit;
    };
    const Case cases[] = {
        {{1, 1, 2, 3, 5, 8, 13}, 3}, {{1, 1, 2, 3, 5, 8, 13}, 4}, {{100, 1, 1, 1, 1}, 3},
        {{7, 7, 7, 7, 7, 7}, 3},     {{0, 4, 0, 1, 9, 1, 2}, 3},  {{1, 2, 4, 8, 16, 32}, 5},
    };
    for (const Case& c : cases) {
        const auto lengths = ace::HuffmanLengths(c.freq, c.limit);
        std::uint64_t cost = 0, space = 0;
        for (std::size_t s = 0; s < c.freq.size(); ++s) {
            ASSERT_LE(lengths[s], c.limit);
            // Zero-frequency symbols must get length 0, and every used symbol must get at least 1.
            ASSERT_EQ(lengths[s] == 0, c.freq[s] == 0);
            cost += std::uint64_t{c.freq[s]} * lengths[s];
            if (lengths[s]) space += 1u << (c.limit - lengths[s]);
        }
        // A complete code fills the table exactly. For example, lengths (1, 2, 2) under limit 3
        // take 4 + 2 + 2 = 8 = 2^3.
        EXPECT_EQ(space, 1u << c.limit) << "complete code";

        std::vector<int> used;
        for (std::size_t s = 0; s < c.freq.size(); ++s)
            if (c.freq[s]) used.push_back(static_cast<int>(s));
        std::uint64_t best = ~std::uint64_t{0};
        // Trial works like an odometer with one digit per used symbol, each running 1..limit. For
        // seven used symbols under limit 3, that gives 3^7 = 2187 assignments.
        std::vector<int> trial(used.size(), 1);
        for (;;) {
            std::uint64_t trialSpace = 0, trialCost = 0;
            for (std::size_t i = 0; i < used.size(); ++i) {
                trialSpace += 1u << (c.limit - trial[i]);
                trialCost += std::uint64_t{c.freq[used[i]]} * trial[i];
            }
            // Only assignments that fit the table compete for the cheapest cost.
            if (trialSpace <= (1u << c.limit)) best = std::min(best, trialCost);
            std::size_t i = 0;
            // Digits at the limit roll back to 1 and carry into the next one. When every digit
            // rolls over, all assignments have been tried.
            while (i < trial.size() && trial[i] == c.limit)
                trial[i++] = 1;
            if (i == trial.size()) break;
            ++trial[i];
        }
        EXPECT_EQ(cost, best) << "limit " << c.limit;
    }
}

TEST(HuffmanLengths, RefusesALimitTooShortForTheSymbols) {
    // Two-bit codes have room for four symbols, so five used symbols cannot fit and HuffmanLengths
    // throws, while four fit exactly.
    EXPECT_THROW(ace::HuffmanLengths({1, 1, 1, 1, 1}, 2), std::invalid_argument);
    EXPECT_NO_THROW(ace::HuffmanLengths({1, 1, 1, 1}, 2));
}

TEST(HuffmanLengths, UnusedAndLoneSymbols) {
    EXPECT_EQ(ace::HuffmanLengths({0, 0, 0}, 11), (std::vector<std::uint8_t>{0, 0, 0}));
    // A single used symbol still gets length 1, never 0. With frequencies {3, 0, 1, 1}, the
    // frequent symbol gets 1 bit and the two rare ones 2 bits each.
    EXPECT_EQ(ace::HuffmanLengths({0, 9, 0}, 11), (std::vector<std::uint8_t>{0, 1, 0}));
    EXPECT_EQ(ace::HuffmanLengths({3, 0, 1, 1}, 11), (std::vector<std::uint8_t>{1, 0, 2, 2}));
}

TEST(BitWriter, PacksMostSignificantFirstIntoLittleEndianWords) {
    ace::BitWriter out;
    out.Put(0b101, 3);
    // Bits fill each 32-bit word from the top, so 101 followed by 29 ones gives 1011 1111 ... =
    // 0xBFFFFFFF, written low byte first.
    out.Put(0x1FFFFFFF, 29); // completes the first word
    out.Put(1, 1);
    // The final single bit sits at the top of word 1, and the rest of that word is padded with
    // zeros.
    const auto bytes = out.Finish();
    // Word 0 = 0xBFFFFFFF, word 1 = 0x80000000.
    const std::vector<std::uint8_t> expected = {0xFF, 0xFF, 0xFF, 0xBF, 0, 0, 0, 0x80};
    EXPECT_EQ(bytes, expected);
}

} // namespace
