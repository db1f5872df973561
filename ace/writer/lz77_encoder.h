// Type-1 compression of the members of one stream (a whole solid archive, or one member of a
// non-solid one), a segment at a time: greedy or lazy matching over hash chains at the fast
// levels, an optimal parse over binary trees at the others, with the four repeat distances tried
// at every position and costs taken from the codes of the block before. Each segment is also
// parsed the ways of lower levels and the parse that codes smallest is kept. The stream is read
// through a buffer of a few windows that slides along it, so its length does not bound memory.
#pragma once

#include "ace/writer/block_writer.h"
#include "ace/writer/candidate_search.h"
#include "ace/writer/large_page_allocator.h"
#include "ace/writer/long_match_memo.h"
#include "ace/writer/lz77_prices.h"
#include "ace/writer/lz77_symbols.h"
#include "ace/writer/match_finder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace ace {

struct MatchEffort {
    int chainDepth;
    std::size_t niceLength;
    bool lazy;
    bool optimal; // choose the cheapest path through all candidates, not greedy or lazy
};

// Positions parsed at a time; a copy does not cross a segment's end, which costs little at this
// size.
constexpr std::size_t kSegment = std::size_t{1} << 14;

MatchEffort EffortForLevel(int level); // level 1..9

// Places up to `max` next bytes of the stream at `to`; returns the count, 0 only at its end.
using StreamSource = std::function<std::size_t(std::uint8_t* to, std::size_t max)>;
// Takes packed bytes as the blocks are written.
using PackedSink = std::function<void(std::span<const std::uint8_t>)>;

class Lz77Encoder {
public:
    // `streamSize`: all the bytes `source` delivers (every member of a solid archive, or one).
    // `searchAhead`: a large stream's copies may be searched on a second thread.
    Lz77Encoder(std::uint64_t streamSize, int level, bool searchAhead, StreamSource source);

    // Packs the stream's next `size` bytes as one member's data. Members come in stream order;
    // earlier members stay reachable as copy sources, as in the decoder's window. Throws
    // std::runtime_error when the source ends early.
    void EncodeMember(std::uint64_t size, const PackedSink& sink);

private:
    // Loads more of the stream once fewer than kLookahead bytes lie ahead of `pos`, sliding the
    // buffer (and `pos`, `end` with it) when it is full.
    void EnsureAhead(std::size_t& pos, std::size_t& end);

    struct Choice {
        std::size_t length = 0;
        int gain = 0; // bits saved against literals, in sixteenths
        Token token{};
        int repeatEntry = -1; // -1: a new distance
        std::uint32_t newDistance = 0;
    };

    Choice BestAt(MatchFinder& finder, const MatchEffort& effort, std::size_t pos, std::size_t end);
    // Greedy or lazy matching over hash chains for stream[pos, end), from and to `recent_`.
    void ChainParse(MatchFinder& finder, const MatchEffort& effort, std::size_t pos,
                    std::size_t end, std::vector<Token>& tokens);
    // Greedy or lazy matching over the candidates of the segment last taken by ParseSegment.
    // `cut`: a copy that a literal would follow is cut short where that lets the next copy
    // cover the literal (see CutShort).
    void CandidateParse(bool lazy, bool cut, std::size_t pos, std::size_t length,
                        std::vector<Token>& tokens);
    // For a copy `taken` at segment index i, with the repeat list as it stands after it: when
    // no copy pays right behind it, the copy that starts up to three bytes earlier and reaches
    // farthest past its end, costing at most a literal more than the bytes it takes, becomes
    // `next`, `taken` is shortened to meet it and the result is true. Otherwise `next` is the
    // choice at the end of `taken` (nothing when that is the segment's end).
    bool CutShort(std::size_t pos, std::size_t i, std::size_t length, Choice& taken, Choice& next);
    // The copy at segment index i that saves most against literals; none (length 0) unless it
    // saves more than `leastGain`. Copies shorter than `shortest` are not looked at.
    Choice CandidateChoice(std::size_t pos, std::size_t i, std::size_t length, int leastGain = 0,
                           std::size_t shortest = 0);
    // The symbol bits of `path` under a Huffman code made for it: how the parses of one segment
    // are compared (a fair measure, unlike the prices each parse went by).
    static std::uint64_t SegmentBits(std::span<const Token> path);
    // The cheapest tokens for stream[pos, pos + length) by the current prices: a shortest path
    // over literal and copy steps (lz77_optimal_parse.cpp). `block`: the symbols of the block
    // they will join. `mayReparse`: where the prices the path leads to differ much from those
    // it was found by, search again by them and keep the path that codes smaller.
    void ParseSegment(std::size_t pos, std::size_t length, const SymbolTally& block,
                      bool mayReparse, std::vector<Token>& tokens);
    std::uint32_t ShortestPath(std::size_t pos, std::size_t length);
    // The tokens of the cheapest path the last ShortestPath found.
    void PathTokens(std::size_t length, std::vector<Token>& tokens) const;
    // What `path` costs by the current prices, in sixteenths of a bit.
    std::int64_t PathPrice(std::span<const Token> path) const;
    void Take(const Choice& choice);
    void UpdateCosts(const BlockCodeLengths& lengths, int unusedBits);
    // Prices by the shares of the symbols of the block and the path; a symbol neither has costs
    // `unseenBits`.
    void PriceBy(const SymbolTally& block, std::span<const Token> path,
                 int unseenBits = kUnseenSymbolBits);

    StreamSource source_;
    std::vector<std::uint8_t, LargePageAllocator<std::uint8_t>> buffer_;
    std::size_t loaded_ = 0; // buffer bytes holding stream data
    std::size_t next_ = 0;   // buffer position of the next member's first byte
    bool sourceEnded_ = false;
    std::span<const std::uint8_t> stream_; // buffer_[0, loaded_)
    MatchEffort effort_;
    // Hash chains for greedy and lazy matching, the candidate search for the optimal parse.
    std::optional<MatchFinder> finder_;
    std::optional<CandidateSearch> search_;
    // The ways of lower levels, tried on every segment beside this level's own.
    // Each with prices of its own, taken from its own tokens whenever a block is written, as
    // that level would have them; without a finder it parses over the optimal parse's
    // candidates.
    struct Contender {
        std::optional<MatchFinder> finder;
        MatchEffort effort;
        Prices prices;
        SymbolTally ownTally;
        bool cut = false; // CandidateParse's `cut`
    };
    std::vector<Contender> contenders_;
    std::array<std::uint32_t, 4> recent_{};
    Prices prices_;

    // The optimal parse's work space, kept across segments.
    struct Arrival {
        std::uint32_t from;
        // The byte of a literal step, the length symbol of a copy: with repeatEntry and
        // newDistance, what makes the step's token (StepToken), only for the path taken.
        std::uint8_t value;
        std::int8_t repeatEntry; // -2 literal, -1 new distance, 0..3 repeat entry
        // A copy followed by a literal and a repeat of the same distance, taken as one step:
        // the token is then the copy's, and the literal and the repeat's length symbol follow.
        bool withLiteralAndRepeat;
        std::uint8_t literal;
        std::uint8_t repeatLength;
        std::uint32_t newDistance; // the step's distance, when it sends a new one
        // The repeat list after the step. Worked out from the arrival the step came from only
        // when the search reaches this position, as most steps offered are beaten later.
        std::array<std::uint32_t, 4> recent;
    };
    void SettleRecent(Arrival& a) const;
    static Token StepToken(const Arrival& a);
    std::vector<Arrival> arrivals_;
    // The arrivals' prices, apart: offers compare against them far more often than they win.
    std::vector<std::uint32_t> arrivalPrices_;
    // The long matches met by the search under way at the position it stands on, and at those
    // after a copy and a literal (two memos, as each goes forward on its own).
    LongMatchMemo longMatches_, longMatchesAhead_;
    LongMatchMemo contenderMatches_; // the same for the parse of a lower level under way
    std::vector<Token> second_;      // a segment's second path
    std::uint64_t membersBefore_ = 0;
    std::vector<CopyCandidate> candidates_;     // new-distance candidates of the segment
    std::vector<std::uint32_t> candidateStart_; // per position, its first candidate
};

} // namespace ace
