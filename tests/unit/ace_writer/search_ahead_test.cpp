// The copy search on a thread of its own writes the same archive as the search on the writing
// thread: a stream long enough for its buffer to slide, cut into members at odd places.
#include "read_back.h"

#include "ace/writer/archive_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Mostly incompressible (the quickest to search, which matters under a thread checker), with
// text, runs and copies from far back between.
Bytes MixedStream() {
    Bytes stream;
    std::mt19937 rng(22);
    while (stream.size() < 3200000) {
        switch (rng() % 4) {
        case 0: { // numbered lines
            for (int i = 0; i < 300; ++i) {
                const std::string line = "entry " + std::to_string(rng() % 5000) + " of the list\n";
                stream.insert(stream.end(), line.begin(), line.end());
            }
            break;
        }
        case 1: { // fresh noise
            const Bytes noise = RandomBytes(150000 + rng() % 100000, rng());
            stream.insert(stream.end(), noise.begin(), noise.end());
            break;
        }
        case 2: // a run
            stream.insert(stream.end(), 1000 + rng() % 5000, static_cast<std::uint8_t>(rng()));
            break;
        default: { // something from far back
            const std::size_t length = 1000 + rng() % 20000;
            if (stream.size() > length) {
                const std::size_t from = rng() % (stream.size() - length);
                const Bytes piece(stream.begin() + from, stream.begin() + from + length);
                stream.insert(stream.end(), piece.begin(), piece.end());
            }
        }
        }
    }
    return stream;
}

TEST(SearchAhead, GivesTheSameArchiveAsSearchingOnTheWritingThread) {
    const Bytes stream = MixedStream();
    std::vector<ace::WriterEntry> entries;
    const std::size_t cuts[] = {0, 7, 1000000, 1000001, 2500000, 2900000, stream.size()};
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
        ace::WriterEntry e;
        e.name = "part" + std::to_string(i);
        e.attributes = 0x20;
        e.data.assign(stream.begin() + cuts[i], stream.begin() + cuts[i + 1]);
        entries.push_back(std::move(e));
    }
    ace::WriterOptions options{true, false, 5};
    options.searchAhead = false;
    const auto alone = ace::WriteArchive(entries, options);
    options.searchAhead = true;
    const auto ahead = ace::WriteArchive(entries, options);
    EXPECT_TRUE(alone == ahead);
    const ReadBack back = ReadArchive(ahead);
    ASSERT_EQ(back.members.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_TRUE(back.members[i].outcome.crcOk && back.members[i].data == entries[i].data)
            << "member " << i;
}

} // namespace
