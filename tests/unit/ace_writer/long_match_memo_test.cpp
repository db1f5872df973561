// The memo of long matches answers as CommonLength does, whatever the order of the questions:
// along a run, after a stop, at distances that share a slot, and going back.
#include "read_back.h"

#include "ace/writer/long_match_memo.h"
#include "ace/writer/match_finder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Shape {
    std::string name;
    Bytes data;
};

std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    // Runs of zeros broken by single bytes: long matches at every distance that stop.
    Bytes zeros(3000, 0);
    for (std::size_t i = 400; i < zeros.size(); i += 577)
        zeros[i] = 1;
    shapes.push_back({"broken zeros", zeros});
    // A period of three with a few edits: long matches at multiples of three only.
    Bytes periodic;
    for (int i = 0; i < 3000; ++i)
        periodic.push_back(static_cast<std::uint8_t>("abc"[i % 3]));
    for (std::size_t i = 700; i < periodic.size(); i += 900)
        periodic[i] = 'x';
    shapes.push_back({"periodic", periodic});
    // Random bytes with one block copied: short matches, and one long one.
    Bytes random = RandomBytes(3000, 5);
    std::copy(random.begin() + 100, random.begin() + 600, random.begin() + 2000);
    shapes.push_back({"random with a copy", random});
    return shapes;
}

TEST(LongMatchMemo, AnswersAsCommonLength) {
    // 1, 9 and 1025 share a slot, as do 3 and 11.
    const std::size_t distances[] = {1, 9, 3, 11, 1025};
    for (const Shape& shape : Shapes()) {
        const Bytes& data = shape.data;
        ace::LongMatchMemo memo;
        for (int round = 0; round < 2; ++round) {
            // Forward one byte at a time, then in steps that go back now and then.
            for (std::size_t step = 0, at = 16; at < data.size(); ++step) {
                for (const std::size_t distance : distances) {
                    if (distance > at) continue;
                    // Limits short and long, some cutting a match short.
                    const std::size_t room = data.size() - at;
                    for (const std::size_t want :
                         {std::size_t{5}, std::size_t{40}, 259 + step % 5}) {
                        const std::size_t limit = std::min(want, room);
                        ASSERT_EQ(memo.Length(data.data(), at, distance, limit),
                                  ace::CommonLength(data.data(), at - distance, at, limit))
                            << shape.name << ": at " << at << ", distance " << distance
                            << ", limit " << limit << ", round " << round;
                    }
                }
                at = round == 0 ? at + 1 : (step % 4 == 3 ? at - 150 : at + 97);
            }
        }
        memo.Clear();
    }
}

} // namespace
