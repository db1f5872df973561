// The two match finders against a brute-force search: every candidate they offer is a real copy
// within the window, lengths grow from one candidate to the next, and with a deep enough search
// the trees find the longest copy there is.
#include "read_back.h"

#include "ace/writer/match_finder.h"
#include "ace/writer/tree_match_finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The longest copy for `pos` no longer than `limit`, from at most `reach` bytes back.
std::size_t LongestCopy(const Bytes& data, std::size_t pos, std::size_t limit, std::size_t reach) {
    std::size_t best = 0;
    for (std::size_t d = 1; d <= pos && d <= reach; ++d)
        best = std::max(best, ace::CommonLength(data.data(), pos - d, pos, limit));
    return best;
}

struct Shape {
    std::string name;
    Bytes data;
};

std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    // Four letters: many short copies at every distance, and hash collisions.
    Bytes small = RandomBytes(6000, 7);
    for (auto& b : small)
        b = static_cast<std::uint8_t>('a' + b % 4);
    shapes.push_back({"small alphabet", small});
    // Random blocks repeated with edits: long copies, ties among distances.
    Bytes edited;
    const Bytes block = RandomBytes(700, 8);
    for (int i = 0; i < 8; ++i) {
        Bytes copy = block;
        copy[(i * 97) % copy.size()] ^= 0x5A;
        edited.insert(edited.end(), copy.begin(), copy.end());
    }
    shapes.push_back({"edited repeats", edited});
    // A run of one byte, then a short period: copies longer than the longest we compare.
    Bytes runs(3000, 'z');
    for (int i = 0; i < 3000; ++i)
        runs.push_back(static_cast<std::uint8_t>("abc"[i % 3]));
    shapes.push_back({"runs", runs});
    return shapes;
}

template <typename Finder, typename Search>
void CheckFinder(const Shape& shape, Finder& finder, Search search, bool longest) {
    const Bytes& data = shape.data;
    finder.SetStream(data);
    constexpr std::size_t kLimit = 259;
    for (std::size_t pos = 0; pos < data.size(); ++pos) {
        const std::size_t limit = std::min(kLimit, data.size() - pos);
        std::size_t last = 0;
        search(pos, limit, [&](std::size_t distance, std::size_t length) {
            ASSERT_GT(length, last) << shape.name << " at " << pos;
            ASSERT_GE(distance, 1u);
            ASSERT_LE(distance, pos);
            ASSERT_LE(length, limit);
            ASSERT_EQ(ace::CommonLength(data.data(), pos - distance, pos, length), length)
                << shape.name << ": not a copy at " << pos;
            last = length;
        });
        if (!longest || limit < 4) continue;
        const std::size_t want = LongestCopy(data, pos, limit, ace::kMaxCopyDistance);
        if (want >= 4) {
            EXPECT_EQ(last, want) << shape.name << " at " << pos;
        }
    }
}

TEST(MatchFinders, OfferRealCopiesOfGrowingLength) {
    for (const Shape& shape : Shapes()) {
        ace::MatchFinder chains(shape.data.size());
        CheckFinder(
            shape, chains,
            [&](std::size_t pos, std::size_t limit, auto&& consider) {
                chains.Search(pos, limit, 32, 259, consider);
            },
            false);
        ace::TreeMatchFinder trees(shape.data.size());
        CheckFinder(
            shape, trees,
            [&](std::size_t pos, std::size_t limit, auto&& consider) {
                trees.Search(pos, limit, 32, 259, consider);
            },
            false);
    }
}

TEST(MatchFinders, DeepTreeSearchFindsTheLongestCopy) {
    for (const Shape& shape : Shapes()) {
        ace::TreeMatchFinder trees(shape.data.size());
        CheckFinder(
            shape, trees,
            [&](std::size_t pos, std::size_t limit, auto&& consider) {
                trees.Search(pos, limit, 1 << 20, 259, consider);
            },
            true);
    }
}

// Positions passed over by an insert are still found by a later search.
TEST(MatchFinders, InsertedPositionsAreFound) {
    Bytes data = RandomBytes(4000, 11);
    const Bytes copy(data.begin() + 100, data.begin() + 400);
    data.insert(data.end(), copy.begin(), copy.end());
    ace::TreeMatchFinder trees(data.size());
    trees.SetStream(data);
    trees.InsertUpTo(4000, 64);
    std::size_t bestDistance = 0, bestLength = 0;
    trees.Search(4000, 259, 64, 259, [&](std::size_t distance, std::size_t length) {
        bestDistance = distance;
        bestLength = length;
    });
    EXPECT_EQ(bestLength, 259u);
    EXPECT_EQ(bestDistance, 3900u);
}

// Two positions walked side by side (SearchTwo, InsertTwo) find what they would one after the
// other and leave the trees as those would leave them, so every later search agrees too. With
// fewer slots than bytes the trees wrap, as they do across a window, and a position takes over
// the slot of a node that its neighbour's walk may still meet.
TEST(MatchFinders, SideBySideWalksMatchOneByOne) {
    using Found = std::vector<std::pair<std::size_t, std::size_t>>;
    struct Case {
        std::size_t slotsFor; // the stream size the trees are made for; 0: the data's
        int depth;
    };
    const Case cases[] = {{0, 16}, {0, 3}, {256, 16}, {64, 48}};
    std::vector<Shape> shapes = Shapes();
    // Two letters: few trees, each deep, so that a walk meets the oldest node of the window.
    Bytes twoLetters = RandomBytes(6000, 9);
    for (auto& b : twoLetters)
        b = static_cast<std::uint8_t>('a' + b % 2);
    shapes.push_back({"two letters", twoLetters});
    std::size_t paired = 0, refused = 0;
    for (const Shape& shape : shapes) {
        const Bytes& data = shape.data;
        for (const Case& c : cases) {
            const std::size_t streamSize = c.slotsFor ? c.slotsFor : data.size();
            ace::TreeMatchFinder one(streamSize), two(streamSize);
            one.SetStream(data);
            two.SetStream(data);
            // In every sixteen positions the first five are only inserted, the others searched.
            const auto inserted = [](std::size_t pos) { return pos % 16 < 5; };
            for (std::size_t pos = 0; pos < data.size();) {
                const std::size_t limit = std::min<std::size_t>(259, data.size() - pos);
                const std::size_t nextLimit = std::min<std::size_t>(259, data.size() - pos - 1);
                const bool pair = pos + 1 < data.size() && inserted(pos) == inserted(pos + 1);
                Found wantA, wantB, gotA, gotB;
                const auto into = [](Found& found) {
                    return [&found](std::size_t d, std::size_t l) { found.emplace_back(d, l); };
                };
                bool both = false;
                if (inserted(pos)) {
                    both = pair && two.InsertTwo(pos, c.depth);
                    one.InsertUpTo(pos + (both ? 2 : 1), c.depth);
                    if (!both) two.InsertUpTo(pos + 1, c.depth);
                } else {
                    both = pair && two.SearchTwo(pos, limit, nextLimit, c.depth, 64, into(gotA),
                                                 into(gotB));
                    one.Search(pos, limit, c.depth, 64, into(wantA));
                    if (both) one.Search(pos + 1, nextLimit, c.depth, 64, into(wantB));
                    if (!both) two.Search(pos, limit, c.depth, 64, into(gotA));
                }
                ASSERT_EQ(gotA, wantA) << shape.name << " at " << pos << ", slots for "
                                       << streamSize << ", depth " << c.depth;
                ASSERT_EQ(gotB, wantB) << shape.name << " at " << pos + 1 << ", slots for "
                                       << streamSize << ", depth " << c.depth;
                (both ? paired : refused) += pair;
                pos += both ? 2 : 1;
            }
        }
    }
    // Both ways were taken.
    EXPECT_GT(paired, 1000u);
    EXPECT_GT(refused, 100u);
}

} // namespace
