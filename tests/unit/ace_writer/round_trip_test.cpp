// Writer → walker round trips: every member must decode to its bytes with a passing CRC.
#include "read_back.h"

#include "ace/writer/archive_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds exactly n bytes of word-and-number text from a fixed seed, so each run gets the same
// bytes. The many repeated words and the fewer repeated numbers give the compressor matches of
// varied length.
Bytes Text(std::size_t n, std::uint32_t seed) {
    static const char* const kWords[] = {"the ",  "archive ", "member ", "header ", "window ",
                                         "copy ", "of ",      "and ",    "length ", "distance ",
                                         "code ", "table\n",  "block ",  "symbol ", "int ",
                                         "{ ",    "} ",       "return ", "static ", "const "};
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        const char* w = kWords[rng() % std::size(kWords)];
        b.insert(b.end(), w, w + std::strlen(w));
        const std::string number = std::to_string(rng() % 100000) + " ";
        // The number is drawn on every word whether or not it is kept, so each word takes three
        // draws and the sequence for a given seed never depends on the coin.
        if (rng() % 3 == 0) b.insert(b.end(), number.begin(), number.end());
    }
    // The last word or number is cut part-way so the length is exactly n.
    b.resize(n);
    return b;
}

// Reads the whole file as raw bytes, with no newline translation.
Bytes HostFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Byte i drawn with probability about 2^-(i+1): Huffman would want codes far longer than 11 bits.
Bytes SkewedLiterals(std::size_t n) {
    std::mt19937 rng(7);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(std::countl_zero(rng() | 1u));
    return b;
}

// Joins the parts in the order given.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Case {
    const char* name;
    std::function<Bytes()> make;
    // Checked only when it is 0 or 1; -1 leaves the writer free to store or compress.
    int expectType; // 0 stored, 1 compressed, -1 either
};

// Each `make` runs only when a test asks for it, so the multi-megabyte inputs are built once per
// test that uses them.
const Case kCases[] = {
    {"empty", [] { return Bytes{}; }, 0},
    {"one byte", [] { return Bytes{42}; }, 0},
    {"all byte values",
     [] {
         Bytes b(256);
         for (int i = 0; i < 256; ++i)
             b[i] = static_cast<std::uint8_t>(i);
         return b;
     },
     0},
    {"long runs",
     [] {
         // Long runs of two values with a three-byte run of 'b' between the zero runs, so a short
         // stretch interrupts copies at distance 1.
         return Concat({Bytes(100000, 'a'), Bytes(70000, 0), Bytes(3, 'b'), Bytes(600, 0)});
     },
     1},
    {"random", [] { return RandomBytes(200000, 1); }, 0},
    {"text", [] { return Text(300000, 2); }, 1},
    {"elf binary", [] { return HostFile("/bin/true"); }, 1},
    {"skewed literals", [] { return SkewedLiterals(120000); }, 1},
    {"copy from the far end of the window",
     [] {
         const Bytes x = RandomBytes(4096, 3);
         // The second copy of x starts at 4096 + (2^20 - 4097) = 2^20 - 1, so its match is exactly
         // 2^20 - 1 bytes back. The random filler makes storing and compressing both possible
         // outcomes.
         return Concat({x, RandomBytes((1u << 20) - 4096 - 1, 4), x});
     },
     -1},
    {"three megabytes",
     [] {
         return Concat(
             {Text(1500000, 5), HostFile("/bin/true"), RandomBytes(500000, 6), Text(1000000, 7)});
     },
     1},
};

// The ASSERTs return from this helper only, so the caller goes on and must guard any indexing of
// its own.
void ExpectSameMembers(const std::vector<ace::WriterEntry>& entries, const ReadBack& back,
                       const std::string& what) {
    ASSERT_TRUE(back.opened) << what;
    ASSERT_EQ(back.members.size(), entries.size()) << what;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& m = back.members[i];
        const std::string where = what + ", member " + entries[i].name;
        EXPECT_EQ(m.info.name, entries[i].name) << where;
        EXPECT_EQ(m.info.attributes, entries[i].attributes) << where;
        EXPECT_EQ(m.info.dosDateTime, entries[i].dosDateTime) << where;
        EXPECT_EQ(m.info.unpackedSize, entries[i].data.size()) << where;
        EXPECT_EQ(m.outcome.error, 0) << where << ": " << m.outcome.message;
        EXPECT_TRUE(m.outcome.crcOk) << where;
        // Compared with `==` inside EXPECT_TRUE so that a failure does not print both large
        // vectors.
        EXPECT_TRUE(m.data == entries[i].data) << where;
    }
}

ace::WriterEntry File(std::string name, Bytes data) {
    ace::WriterEntry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.attributes = 0x20;
    // Packs six fields in the DOS date-time layout, from bit 25 down to bit 0. The tests only
    // check that the packed value comes back unchanged.
    e.dosDateTime = (45u << 25) | (6u << 21) | (15u << 16) | (12u << 11) | (30u << 5) | 7u;
    return e;
}

TEST(RoundTrip, SingleMembers) {
    for (const Case& c : kCases) {
        const std::vector<ace::WriterEntry> entries = {File(c.name, c.make())};
        // `{}` takes the writer's default options.
        const auto back = ReadArchive(ace::WriteArchive(entries, {}));
        ExpectSameMembers(entries, back, c.name);
        // The size check keeps this line from indexing an empty member list when ExpectSameMembers
        // has already failed.
        if (c.expectType >= 0 && back.members.size() == 1) {
            EXPECT_EQ(back.members[0].info.compressionType, c.expectType) << c.name;
        }
    }
}

TEST(RoundTrip, AllCasesInOneArchiveAtEveryMode) {
    std::vector<ace::WriterEntry> entries;
    for (const Case& c : kCases)
        entries.push_back(File(c.name, c.make()));
    struct Mode {
        const char* what;
        ace::WriterOptions options;
    };
    // The options are in the order solid, store, level.
    const Mode modes[] = {
        {"solid, fastest", {true, false, 1}},
        {"solid, default level", {true, false, 5}},
        {"non-solid, fastest", {false, false, 1}},
        {"solid, stored", {true, true, 5}},
    };
    for (const Mode& mode : modes) {
        const auto back = ReadArchive(ace::WriteArchive(entries, mode.options));
        EXPECT_EQ(back.summary.solid, mode.options.solid) << mode.what;
        ExpectSameMembers(entries, back, mode.what);
        for (const auto& m : back.members) {
            // Every member carries flag bit 0x0001. Solid archives also set 0x8001's high bit on
            // every member.
            EXPECT_EQ(m.info.flags, mode.options.solid ? 0x8001 : 0x0001) << mode.what;
            if (mode.options.store) {
                EXPECT_EQ(m.info.compressionType, 0) << mode.what;
            }
        }
    }
}

TEST(RoundTrip, SolidMembersCopyFromEarlierOnes) {
    // The second text and the second random block repeat earlier members, the random one across
    // a stored member; only a window that runs on across members makes them small.
    const Bytes text = Text(200000, 11);
    const Bytes noise = RandomBytes(60000, 12);
    std::vector<ace::WriterEntry> entries = {
        File("a.txt", text), File("noise.bin", noise), File("b.txt", text),
        File("noise-again.bin", Concat({noise, Bytes{1, 2, 3}}))};
    ace::WriterEntry dir;
    dir.name = "docs";
    dir.attributes = 0x10;
    // Inserting at index 2 puts the directory between noise.bin and b.txt, so each repeat copies
    // across at least one other member.
    entries.insert(entries.begin() + 2, dir);

    const auto back = ReadArchive(ace::WriteArchive(entries, {true, false, 5}));
    ExpectSameMembers(entries, back, "solid");
    ASSERT_EQ(back.members.size(), 5u);
    EXPECT_EQ(back.members[0].info.compressionType, 1);
    EXPECT_EQ(back.members[1].info.compressionType, 0); // noise does not compress
    EXPECT_EQ(back.members[2].info.compressionType, 0); // the directory
    EXPECT_EQ(back.members[2].info.packedSize, 0u);
    EXPECT_EQ(back.members[3].info.compressionType, 1);
    // Less than one percent of the text shows that b.txt is coded as copies of a.txt in the window
    // that carries on from earlier members.
    EXPECT_LT(back.members[3].info.packedSize, text.size() / 100);
    EXPECT_EQ(back.members[4].info.compressionType, 1);
    EXPECT_LT(back.members[4].info.packedSize, noise.size() / 100);

    // The same members without a shared window cannot shrink the repeats.
    const auto separate = ReadArchive(ace::WriteArchive(entries, {false, false, 5}));
    ExpectSameMembers(entries, separate, "non-solid");
    // Without the earlier member in the window, the noise has nothing to copy and falls back to
    // being stored.
    EXPECT_EQ(separate.members[4].info.compressionType, 0);
}

// Incompressible bytes make the search thin out; a repeat of them must still be found at once,
// whatever its distance.
TEST(RoundTrip, RepeatsOfIncompressibleDataAreFoundAtAnyDistance) {
    const Bytes noise = RandomBytes(40000, 13);
    const Bytes tail(noise.begin() + 30000, noise.end());
    // The 0 to 7 random bytes shift the tail's copy distance from 10000 to 10007. This changes the
    // alignment of its start against the positions the search has thinned out.
    for (std::size_t gap = 0; gap < 8; ++gap) {
        const std::vector<ace::WriterEntry> entries = {
            File("noise.bin", Concat({noise, RandomBytes(gap, 14)})), File("tail-again.bin", tail)};
        const auto back = ReadArchive(ace::WriteArchive(entries, {true, false, 5}));
        ExpectSameMembers(entries, back, "gap " + std::to_string(gap));
        ASSERT_EQ(back.members.size(), 2u);
        // The copy's tables, its copies of 259 bytes, and no literal to speak of.
        EXPECT_LT(back.members[1].info.packedSize, 150u) << "gap " << gap;
    }
}

// Small inputs built from copies of their own earlier bytes at random distances and lengths
// over a small alphabet: matches that end at the member's end, overlap themselves or start at
// its first bytes come up by the hundred.
TEST(RoundTrip, ManySmallSelfSimilarInputs) {
    std::mt19937 rng(2024);
    std::vector<ace::WriterEntry> entries;
    for (int i = 0; i < 150; ++i) {
        // The size may be 0, so empty members are included too.
        const std::size_t size = rng() % 6000;
        const int alphabet = 2 + rng() % 40;
        Bytes b;
        while (b.size() < size) {
            // Copies are allowed only once there is a byte to copy. Their distance is at most the
            // bytes so far and at most 700.
            if (!b.empty() && rng() % 3 != 0) {
                const std::size_t distance = 1 + rng() % std::min<std::size_t>(b.size(), 700);
                const std::size_t length = 1 + rng() % 300;
                // The copy goes byte by byte, so a length longer than the distance repeats its own
                // output, as an overlapping match does when decoded.
                for (std::size_t k = 0; k < length && b.size() < size; ++k)
                    b.push_back(b[b.size() - distance]);
            } else {
                b.push_back(static_cast<std::uint8_t>('a' + rng() % alphabet));
            }
        }
        entries.push_back(File("f" + std::to_string(i), std::move(b)));
    }
    // The same 150 inputs go through both modes: alone, every copy starts inside its own member;
    // solid, the window runs on across members.
    for (bool solid : {false, true}) {
        const auto back = ReadArchive(ace::WriteArchive(entries, {solid, false, 5}));
        ExpectSameMembers(entries, back, solid ? "solid" : "non-solid");
    }
}

} // namespace
