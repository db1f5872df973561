#include "ace/code_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

struct Built {
    bool ok;
    std::vector<std::uint16_t> table;
    std::vector<std::uint8_t> lengths;
    std::vector<std::uint16_t> sortedSymbols;
};

Built Build(int bits, std::vector<std::uint8_t> lengths, std::uint16_t fill = 0xABCD) {
    auto state = std::make_unique<ace::ExtractorState>();
    std::vector<std::uint16_t> table(std::size_t{1} << bits, fill);
    const int n = static_cast<int>(lengths.size()) - 1;
    const bool ok = ace::BuildDecodeTable(*state, bits, n, lengths.data(), table.data());
    return {
        ok, table, lengths,
        std::vector<std::uint16_t>(state->sortSymbols.begin(), state->sortSymbols.begin() + n + 1)};
}

TEST(CodeTables, ThreeBitExampleKeepsTheSortTieOrder) {
    Built b = Build(3, {2, 2, 3, 2, 3, 0});
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.sortedSymbols, (std::vector<std::uint16_t>{4, 2, 0, 3, 1, 5}));
    EXPECT_EQ(b.table, (std::vector<std::uint16_t>{1, 1, 3, 3, 0, 0, 2, 4}));
}

TEST(CodeTables, AllZeroLengthsPickTheFirstSortedSymbolWithOneBit) {
    struct Case {
        int symbols;
        std::uint16_t expected;
    };
    for (const Case c : {Case{283, 187}, Case{256, 171}}) {
        Built b = Build(11, std::vector<std::uint8_t>(c.symbols, 0));
        ASSERT_TRUE(b.ok);
        EXPECT_EQ(b.table, std::vector<std::uint16_t>(2048, c.expected)) << c.symbols;
        EXPECT_EQ(b.lengths[c.expected], 1) << c.symbols;
    }
}

TEST(CodeTables, LoneSymbolFillsItsShareAndDecodesWithOneBit) {
    std::vector<std::uint8_t> lengths(20, 0);
    lengths[7] = 3;
    Built b = Build(11, lengths);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.lengths[7], 1);
    for (int i = 0; i < 2048; ++i)
        EXPECT_EQ(b.table[i], i < 256 ? 7 : 0xABCD) << i;
}

TEST(CodeTables, IncompleteCodeLeavesUnreachedEntriesAndTooLongLengthFails) {
    Built partial = Build(3, {3, 0, 3});
    ASSERT_TRUE(partial.ok);
    EXPECT_EQ(partial.table,
              (std::vector<std::uint16_t>{0, 2, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD}));

    Built tooLong = Build(3, {1, 4, 0});
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.table,
              (std::vector<std::uint16_t>{0, 0, 0, 0, 0xABCD, 0xABCD, 0xABCD, 0xABCD}));

    // Once the table is full, longer codes are ignored.
    Built full = Build(2, {1, 1, 2});
    EXPECT_TRUE(full.ok);
}

// The partition-exchange sort written plainly, one pair at a time, over two arrays.
void PlainSort(std::vector<std::uint8_t>& len, std::vector<std::uint16_t>& sym, int left,
               int right) {
    auto swapAt = [&](int i, int j) {
        std::swap(len[i], len[j]);
        std::swap(sym[i], sym[j]);
    };
    const std::uint8_t pivot = len[right];
    int a = left, b = right;
    do {
        while (len[a] > pivot)
            ++a;
        while (len[b] < pivot)
            --b;
        if (a <= b) swapAt(a++, b--);
    } while (a < b);
    if (left < b) {
        if (left < b - 1)
            PlainSort(len, sym, left, b);
        else if (len[left] < len[b])
            swapAt(left, b);
    }
    if (a < right) {
        if (a < right - 1)
            PlainSort(len, sym, a, right);
        else if (len[a] < len[right])
            swapAt(a, right);
    }
}

// The symbol loop reads one top-up per match, so no entry may consume more bits than the width,
// even for damaged lengths (up to 29 bits): a placed symbol never does, and a code that leaves
// entries unreached (which then take the lengths of symbols) has only lengths within the width.
TEST(CodeTables, NoEntryConsumesMoreThanTheWidth) {
    std::mt19937 rng(5);
    auto state = std::make_unique<ace::ExtractorState>();
    for (int round = 0; round < 20000; ++round) {
        const int n = static_cast<int>(rng() % 283);
        const int used = 1 + static_cast<int>(rng() % 6); // one in `used` symbols has a length
        std::vector<std::uint8_t> lengths(static_cast<std::size_t>(n) + 1);
        for (auto& l : lengths)
            l = static_cast<std::uint8_t>(rng() % used == 0 ? 1 + rng() % (round % 3 ? 11 : 29)
                                                            : 0);
        std::uint32_t filled = 0;
        unsigned mostConsumed = 0;
        const bool ok =
            ace::LayOutTable(ace::kTableBits, n, lengths.data(), state->sortLengths.data(),
                             state->sortSymbols.data(), [&](const ace::TableSlot& slot) {
                                 mostConsumed = std::max<unsigned>(mostConsumed, slot.consumed);
                                 filled = slot.first + (1u << (ace::kTableBits - slot.tableLength));
                             });
        ASSERT_LE(mostConsumed, static_cast<unsigned>(ace::kTableBits)) << round;
        if (ok && filled < (1u << ace::kTableBits)) {
            ASSERT_LE(*std::max_element(lengths.begin(), lengths.end()), ace::kTableBits) << round;
        }
    }
}

// The tie order decides the codes, so the sort must leave every used pair, and the first pair,
// where the plain sort does; unused pairs after the first may come in any order (but the sort
// still only reorders the pairs). `shape(count)` gives the lengths of one round; the symbols are
// the positions, or in odd rounds other values (the sort carries whatever it is given).
template <typename Shape> void ExpectPlainSortOrder(Shape&& shape, const char* name) {
    for (int count = 1; count <= 513; ++count) {
        for (int round = 0; round < 6; ++round) {
            std::vector<std::uint8_t> len = shape(count, round);
            std::vector<std::uint16_t> sym(count);
            for (int i = 0; i < count; ++i)
                sym[i] = static_cast<std::uint16_t>(round % 2 ? 65535 - 7 * i : i);
            std::vector<std::uint8_t> expectLen = len;
            std::vector<std::uint16_t> expectSym = sym;
            if (count > 1) PlainSort(expectLen, expectSym, 0, count - 1);
            ace::SortLengthPairs(len.data(), sym.data(), count - 1);
            ASSERT_EQ(len, expectLen) << name << " " << count << " " << round;
            const auto unused = std::find(len.begin() + 1, len.end(), 0) - len.begin();
            ASSERT_TRUE(std::equal(sym.begin(), sym.begin() + unused, expectSym.begin()))
                << name << " " << count << " " << round;
            std::sort(sym.begin() + unused, sym.end());
            std::sort(expectSym.begin() + unused, expectSym.end());
            ASSERT_EQ(sym, expectSym) << name << " " << count << " " << round;
        }
    }
}

// Every count up to 513 (past the widest range the quick sort takes), in the shapes that take
// different ways through it: random lengths sparse and dense, one length throughout, lengths of
// real codes (a few values among many unused symbols), two values, and a single used symbol.
TEST(CodeTables, SortLeavesPairsWhereThePlainSortDoes) {
    std::mt19937 rng(11);
    auto random = [&](int count, int round) {
        const int used = std::array{0, 2, 5, 15, 40, 100}[round];
        std::vector<std::uint8_t> len(count);
        for (auto& l : len)
            l = static_cast<std::uint8_t>(
                static_cast<int>(rng() % 100) < used ? 1 + rng() % (used % 2 ? 29 : 11) : 0);
        return len;
    };
    auto oneLength = [&](int count, int round) {
        return std::vector<std::uint8_t>(count, static_cast<std::uint8_t>(round));
    };
    auto codeLike = [&](int count, int round) {
        std::vector<std::uint8_t> len(count);
        const int usedPercent = 10 + 15 * round;
        for (auto& l : len)
            l = static_cast<std::uint8_t>(
                static_cast<int>(rng() % 100) < usedPercent ? 4 + rng() % 4 + rng() % 4 : 0);
        return len;
    };
    auto twoValues = [&](int count, int round) {
        const std::uint8_t low = round < 3 ? 0 : 5;
        const int highPercent = std::array{10, 50, 90, 10, 50, 90}[round];
        std::vector<std::uint8_t> len(count);
        for (auto& l : len)
            l = static_cast<int>(rng() % 100) < highPercent ? 9 : low;
        return len;
    };
    auto singleUsed = [&](int count, int round) {
        std::vector<std::uint8_t> len(count);
        len[rng() % count] = static_cast<std::uint8_t>(1 + round);
        return len;
    };
    // Lengths about 128 and above, which not every way of sorting takes.
    auto longLengths = [&](int count, int round) {
        std::vector<std::uint8_t> len(count);
        for (auto& l : len)
            l = static_cast<std::uint8_t>(round < 3 ? 120 + rng() % 8 : 100 + rng() % 60);
        if (round == 5) len[rng() % count] = 255;
        return len;
    };
    // Runs already in order, or in reverse, or in steps: long stretches of stops on one side.
    auto runs = [&](int count, int round) {
        std::vector<std::uint8_t> len(count);
        for (int i = 0; i < count; ++i) {
            const int step = i * (3 + round) / count;
            len[i] = static_cast<std::uint8_t>(round % 2 ? step : 3 + round - step);
            if (round >= 4 && rng() % 8 == 0) len[i] = 0;
        }
        return len;
    };
    // Every way of sorting this processor has: with the instructions of newer processors (where
    // it has them) and without.
    for (const bool newer : {true, false}) {
        SCOPED_TRACE(newer ? "newer instructions" : "base instructions");
        ace::SortWithNewerInstructions(newer);
        ExpectPlainSortOrder(random, "random");
        ExpectPlainSortOrder(oneLength, "one length");
        ExpectPlainSortOrder(codeLike, "code-like");
        ExpectPlainSortOrder(twoValues, "two values");
        ExpectPlainSortOrder(singleUsed, "single used");
        ExpectPlainSortOrder(longLengths, "long lengths");
        ExpectPlainSortOrder(runs, "runs");
    }
    ace::SortWithNewerInstructions(true);
}

// Random complete codes (a code split in two, again and again, each length within the width)
// over random symbols: where the faster way takes them, the table is the one LayOutTable lays out
// at the depth of the longest length. A code that leaves entries unreached, one that is
// over-full and one with a length above the width are not taken, and the table stays as it was.
TEST(CodeTables, CompleteCodeTableIsLaidOutAsTheGeneralOne) {
    constexpr unsigned kShift = 6;
    constexpr unsigned kExtraAbove = 261;
    std::mt19937 rng(23);
    int built = 0;
    for (int round = 0; round < 4000; ++round) {
        const int bits = round % 3 == 0 ? 11 : 1 + static_cast<int>(rng() % 15);
        const int n = 1 + static_cast<int>(rng() % (round % 7 == 0 ? 511 : 300));
        const int most = std::min(n + 1, 1 << bits);
        const int wanted = 2 + static_cast<int>(rng() % static_cast<unsigned>(most - 1));
        std::vector<int> codes{0};
        while (static_cast<int>(codes.size()) < wanted) {
            const std::size_t at = rng() % codes.size();
            if (codes[at] >= bits) {
                if (std::all_of(codes.begin(), codes.end(), [&](int l) { return l >= bits; }))
                    break;
                continue;
            }
            ++codes[at];
            codes.push_back(codes[at]);
        }
        std::vector<std::uint8_t> lengths(static_cast<std::size_t>(n) + 1);
        std::vector<int> symbols(lengths.size());
        for (std::size_t i = 0; i < symbols.size(); ++i)
            symbols[i] = static_cast<int>(i);
        std::shuffle(symbols.begin(), symbols.end(), rng);
        for (std::size_t i = 0; i < codes.size(); ++i)
            lengths[symbols[i]] = static_cast<std::uint8_t>(codes[i]);

        const int shape = round % 8; // 0: one symbol less, 1: one more, 2: one too long
        if (shape == 0) lengths[symbols[0]] = 0;
        if (shape == 1 && codes.size() < lengths.size()) lengths[symbols[codes.size()]] = 1;
        if (shape == 2) lengths[symbols[0]] = static_cast<std::uint8_t>(bits + 1);
        const bool complete = shape > 2 || (shape == 1 && codes.size() == lengths.size());

        std::vector<std::uint16_t> table(std::size_t{1} << bits, 0xABCD);
        int depth = 0;
        std::vector<std::uint8_t> given = lengths;
        const bool taken = ace::BuildCompleteTable(given.data(), n, bits, kShift, kExtraAbove,
                                                   table.data(), depth);
        ASSERT_EQ(given, lengths) << round;
        if (!complete) {
            ASSERT_FALSE(taken) << round;
            ASSERT_EQ(table, std::vector<std::uint16_t>(table.size(), 0xABCD)) << round;
            continue;
        }
        if (!taken) continue; // no faster way on this processor
        ++built;
        const int longest = *std::max_element(lengths.begin(), lengths.end());
        ASSERT_EQ(depth, longest) << round;
        std::vector<std::uint16_t> expected(table.size(), 0xABCD);
        std::vector<std::uint8_t> sortLengths(lengths.size() + 1);
        std::vector<std::uint16_t> sortSymbols(lengths.size() + 1);
        ASSERT_TRUE(ace::LayOutTable(
            bits, n, given.data(), sortLengths.data(), sortSymbols.data(),
            [&](const ace::TableSlot& slot) {
                const unsigned s = slot.symbol;
                const auto entry = static_cast<std::uint16_t>(
                    (s << kShift) + (s > kExtraAbove ? s - kExtraAbove : 0) + slot.consumed);
                std::fill_n(expected.begin() + (slot.first >> (bits - depth)),
                            std::size_t{1} << (depth - slot.tableLength), entry);
            }));
        ASSERT_EQ(table, expected) << round;
    }
    if (built == 0) GTEST_SKIP() << "no faster way to build tables on this processor";
}

} // namespace
