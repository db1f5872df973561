// Type-1 compression of the members of one stream (a whole solid archive, or one member of a
// non-solid one): lazy matching over hash chains, with the four repeat distances tried first at
// every position, and costs taken from the codes of the block before.
#pragma once

#include "ace/writer/block_writer.h"
#include "ace/writer/lz77_symbols.h"
#include "ace/writer/match_finder.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace ace {

struct MatchEffort {
    int chainDepth;
    std::size_t niceLength;
    bool lazy;
    bool optimal; // choose the cheapest path through all candidates, not greedy or lazy
};

MatchEffort EffortForLevel(int level); // level 1..9

class Lz77Encoder {
public:
    Lz77Encoder(std::span<const std::uint8_t> stream, int level);

    // The packed data of the member holding stream[begin, end). Members must come in stream
    // order; earlier members stay reachable as copy sources, as in the decoder's window.
    std::vector<std::uint8_t> EncodeMember(std::size_t begin, std::size_t end);

private:
    struct Choice {
        std::size_t length = 0;
        int gain = 0; // bits saved against literals, in sixteenths
        Token token{};
        int repeatEntry = -1; // -1: a new distance
        std::uint32_t newDistance = 0;
    };

    Choice BestAt(std::size_t pos, std::size_t end);
    // Appends the cheapest tokens for stream[pos, end) by the current prices (a shortest path
    // over literal and copy steps), flushing blocks as they fill.
    template <typename Emit>
    void ParseOptimal(std::size_t pos, std::size_t end, Emit&& emit);
    void Take(const Choice& choice);
    void UpdateCosts(const BlockCodeLengths& lengths);

    std::span<const std::uint8_t> stream_;
    MatchEffort effort_;
    MatchFinder finder_;
    std::array<std::uint32_t, 4> recent_{};
    std::array<int, kMainSymbols> mainCost_{};
    std::array<int, kLengthSymbols> lengthCost_{};
    int literalCost_ = 0;
};

} // namespace ace
