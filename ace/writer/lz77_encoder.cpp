#include "ace/writer/lz77_encoder.h"

#include "ace/writer/bit_writer.h"
#include "ace/writer/block_writer.h"
#include "ace/writer/huffman_lengths.h"
#include "ace/writer/lz77_prices.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace ace {

MatchEffort EffortForLevel(int level) {
    static constexpr MatchEffort kEfforts[] = {
        {4, 16, false, false}, {8, 32, false, false},  {12, 48, true, false},
        {24, 64, true, false}, {24, 64, true, true},   {48, 128, true, true},
        {96, 192, true, true}, {128, 259, true, true}, {256, 259, true, true},
    };
    return kEfforts[std::clamp(level, 1, 9) - 1];
}

namespace {

// Bytes kept loaded ahead of the position being coded: a segment of the optimal parse plus the
// longest copy, with room to spare.
constexpr std::size_t kLookahead = std::size_t{1} << 16;
static_assert(kLookahead >= kSegment + kMaxLengthSymbol + 8);
// A window behind the position, a window ahead to slide into, and a window's worth of reading.
constexpr std::size_t kBufferSize = 3 * kWindowSize;
// Streams from this size on are searched on a thread of their own, ahead of the parse.
constexpr std::uint64_t kSearchAheadFrom = std::uint64_t{1} << 18;

} // namespace

Lz77Encoder::Lz77Encoder(std::uint64_t streamSize, int level, bool searchAhead, StreamSource source)
    : source_(std::move(source)),
      buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(streamSize, kBufferSize))),
      effort_(EffortForLevel(level)) {
    if (effort_.optimal)
        search_.emplace(streamSize, effort_.chainDepth, effort_.niceLength,
                        searchAhead && streamSize >= kSearchAheadFrom &&
                            std::thread::hardware_concurrency() > 1);
    else
        finder_.emplace(streamSize);
    // First guesses until a block has been coded: bytes cost about a byte, copies a little.
    for (int s = 0; s < kMainSymbols; ++s)
        prices_.main[s] = (s < 256 ? 8 : s < 260 ? 5 : 7) * kBit;
    for (int g = 0; g < kLengthSymbols; ++g)
        prices_.length[g] = (g < 16 ? 4 : 7) * kBit;
    prices_.literal = 8 * kBit;
    // Every segment is also parsed the ways of lower levels, greedy and lazy, each with prices
    // of its own, and the smallest result is kept: the parses choose by prices that are only
    // estimates, and on some data (long periodic text above all) a simpler way wins. So more
    // effort does not cost size. The optimal parse's levels take them over the candidates they
    // have found anyway, which costs little; the others search hash chains of their own.
    const int clamped = std::clamp(level, 1, 9);
    if (effort_.optimal) {
        contenders_.push_back({std::nullopt, EffortForLevel(1), prices_, {}});
        // The lazy way also cuts a copy short where the next copy can then take the literal
        // that would follow it: on records of a fixed size two distances then take turns, each
        // sent as a cheap repeat, where the other parses pay a literal per record. The optimal
        // parse keeps one repeat list per position and cannot get there by itself from prices
        // that never saw such a turn; once a block has, it goes on with them.
        contenders_.push_back({std::nullopt, EffortForLevel(3), prices_, {}, true});
    } else {
        for (const int lower : {1, 3})
            if (lower < clamped && !(lower == 3 && clamped == 3))
                contenders_.push_back(
                    {MatchFinder(streamSize), EffortForLevel(lower), prices_, {}});
    }
}

void Lz77Encoder::UpdateCosts(const BlockCodeLengths& lengths, int unusedBits) {
    for (int s = 0; s < kMainSymbols; ++s)
        prices_.main[s] = (lengths.main[s] ? lengths.main[s] : unusedBits) * kBit;
    for (int g = 0; g < kLengthSymbols; ++g)
        prices_.length[g] = (lengths.length[g] ? lengths.length[g] : unusedBits) * kBit;
    // The expected cost of a literal: each code length weighted by the share 2^-length it stands
    // for.
    long sum = 0, count = 0;
    for (int s = 0; s < 256; ++s) {
        if (!lengths.main[s]) continue;
        const long weight = 1L << (16 - lengths.main[s]);
        sum += weight * lengths.main[s];
        count += weight;
    }
    prices_.literal = count ? static_cast<int>(sum * kBit / count) : 8 * kBit;
}

void Lz77Encoder::EnsureAhead(std::size_t& pos, std::size_t& end) {
    if (sourceEnded_ || loaded_ - pos >= kLookahead) return;
    // The candidate search reads the buffer from its own thread: it waits while the buffer moves.
    std::optional<CandidateSearch::Hold> hold;
    if (search_) hold.emplace(*search_);
    if (loaded_ == buffer_.size() && pos >= 2 * kWindowSize) {
        // Keep a whole window behind the position; chains never reach farther.
        constexpr std::size_t shift = kWindowSize;
        std::copy(buffer_.begin() + shift, buffer_.begin() + loaded_, buffer_.begin());
        loaded_ -= shift;
        pos -= shift;
        end -= shift;
        next_ -= shift;
        if (finder_) finder_->Slide(shift);
        for (Contender& c : contenders_)
            if (c.finder) c.finder->Slide(shift);
        if (search_) search_->Slide(shift);
    }
    while (loaded_ < buffer_.size()) {
        const std::size_t got = source_(buffer_.data() + loaded_, buffer_.size() - loaded_);
        if (got == 0) {
            sourceEnded_ = true;
            break;
        }
        loaded_ += got;
    }
    if (loaded_ == buffer_.size() && buffer_.size() < kBufferSize) sourceEnded_ = true; // all in
    stream_ = std::span<const std::uint8_t>(buffer_.data(), loaded_);
    if (finder_) finder_->SetStream(stream_);
    for (Contender& c : contenders_)
        if (c.finder) c.finder->SetStream(stream_);
    if (search_) search_->SetStream(stream_, sourceEnded_);
}

Lz77Encoder::Choice Lz77Encoder::BestAt(MatchFinder& finder, const MatchEffort& effort,
                                        std::size_t pos, std::size_t end) {
    Choice best;
    const std::size_t room = end - pos;
    if (room < 2) {
        finder.InsertUpTo(pos + 1);
        return best;
    }
    for (int e = 0; e < 4; ++e) {
        const std::size_t distance = std::size_t{recent_[e]} + 1;
        if (distance > pos) continue;
        const int bonus = RepeatBonus(e);
        const std::size_t limit = std::min<std::size_t>(room, kMaxLengthSymbol + bonus);
        const std::size_t length = finder.CommonLength(pos - distance, pos, limit);
        if (length < static_cast<std::size_t>(bonus)) continue;
        const int g = static_cast<int>(length) - bonus;
        const int gain = static_cast<int>(length) * prices_.literal -
                         prices_.main[kRepeatSymbolBase + e] - prices_.length[g];
        if (gain > best.gain) {
            best.length = length;
            best.gain = gain;
            best.token = Token{static_cast<std::uint16_t>(kRepeatSymbolBase + e),
                               static_cast<std::uint8_t>(g), 0, 0};
            best.repeatEntry = e;
        }
    }
    if (best.length >= effort.niceLength) {
        finder.InsertUpTo(pos + 1);
        return best;
    }
    const std::size_t limit = std::min<std::size_t>(room, kMaxLengthSymbol + 4);
    finder.Search(pos, limit, effort.chainDepth, effort.niceLength,
                  [&](std::size_t distance, std::size_t length) {
                      const auto d = static_cast<std::uint32_t>(distance - 1);
                      const int bonus = NewDistanceBonus(d);
                      length = std::min<std::size_t>(length, kMaxLengthSymbol + bonus);
                      if (length < static_cast<std::size_t>(bonus)) return;
                      const int k = DistanceClass(d);
                      const int extra = k >= 2 ? k - 1 : 0;
                      const int g = static_cast<int>(length) - bonus;
                      const int gain = static_cast<int>(length) * prices_.literal -
                                       prices_.main[kDistanceSymbolBase + k] - extra * kBit -
                                       prices_.length[g];
                      if (gain > best.gain) {
                          best.length = length;
                          best.gain = gain;
                          best.token =
                              Token{static_cast<std::uint16_t>(kDistanceSymbolBase + k),
                                    static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(extra),
                                    extra ? d - (1u << extra) : 0};
                          best.repeatEntry = -1;
                          best.newDistance = d;
                      }
                  });
    return best;
}

void Lz77Encoder::Take(const Choice& choice) {
    if (choice.repeatEntry < 0) {
        recent_ = {choice.newDistance, recent_[0], recent_[1], recent_[2]};
        return;
    }
    const std::uint32_t d = recent_[choice.repeatEntry];
    for (int i = choice.repeatEntry; i > 0; --i)
        recent_[i] = recent_[i - 1];
    recent_[0] = d;
}

void Lz77Encoder::ChainParse(MatchFinder& finder, const MatchEffort& effort, std::size_t pos,
                             std::size_t end, std::vector<Token>& tokens) {
    tokens.clear();
    Choice current = BestAt(finder, effort, pos, end);
    while (pos < end) {
        if (current.gain <= 0) {
            tokens.push_back(LiteralToken(stream_[pos]));
            ++pos;
            if (pos < end) current = BestAt(finder, effort, pos, end);
            continue;
        }
        if (effort.lazy && pos + 1 < end) {
            // A literal now may open a better copy one byte on; the repeat list is unchanged
            // by a literal, so the next position's choice stays valid.
            Choice next = BestAt(finder, effort, pos + 1, end);
            if (next.gain > current.gain) {
                tokens.push_back(LiteralToken(stream_[pos]));
                ++pos;
                current = next;
                continue;
            }
        }
        tokens.push_back(current.token);
        Take(current);
        pos += current.length;
        finder.InsertUpTo(pos);
        if (pos < end) current = BestAt(finder, effort, pos, end);
    }
}

void Lz77Encoder::EncodeMember(std::uint64_t size, const PackedSink& sink) {
    BitWriter out;
    recent_ = {};
    std::size_t pos = next_;
    std::size_t end = pos;
    // A later member of a solid stream starts with the prices of the member before, which may
    // be quite unlike it: its first segment is worth a second search. (A flag, not a position:
    // the buffer may slide before that segment is parsed.)
    bool firstSegmentOfLaterMember = membersBefore_ > 0;
    {
        // The member's end as a buffer position; a long member ends beyond the buffer.
        const std::uint64_t e = pos + size;
        end = static_cast<std::size_t>(e);
        if (end != e) throw std::runtime_error("member too large");
    }
    std::vector<Token> tokens;
    tokens.reserve(kMaxBlockSymbols);
    SymbolTally blockTally; // of `tokens`
    auto flush = [&]() {
        if (tokens.empty()) return;
        UpdateCosts(WriteSplitBlocks(out, tokens, kSmallestSplitBlock), kUnusedSymbolBits);
        // A lower level would now price by its own block.
        for (Contender& c : contenders_) {
            BlockCodeLengths lengths;
            HuffmanLengths(c.ownTally.main, kTableBits, lengths.main);
            HuffmanLengths(c.ownTally.length, kTableBits, lengths.length);
            std::swap(prices_, c.prices);
            UpdateCosts(lengths, kUnusedSymbolBits);
            std::swap(prices_, c.prices);
            c.ownTally = {};
        }
        tokens.clear();
        blockTally = {};
        sink(out.Ready());
        out.TakeReady();
    };

    std::vector<Token> segment, other;
    while (pos < end) {
        EnsureAhead(pos, end);
        if (loaded_ < end && loaded_ - pos < kLookahead)
            throw std::runtime_error("the data ended before its announced size");
        const std::size_t length = std::min(kSegment, end - pos);
        const auto start = recent_;
        if (effort_.optimal)
            ParseSegment(pos, length, blockTally, firstSegmentOfLaterMember, segment);
        else
            ChainParse(*finder_, effort_, pos, pos + length, segment);
        firstSegmentOfLaterMember = false;
        if (!contenders_.empty()) {
            std::uint64_t bits = SegmentBits(segment);
            auto chosen = recent_;
            bool contenderWon = false;
            for (Contender& c : contenders_) {
                recent_ = start;
                std::swap(prices_, c.prices);
                if (c.finder)
                    ChainParse(*c.finder, c.effort, pos, pos + length, other);
                else
                    CandidateParse(c.effort.lazy, c.cut, pos, length, other);
                std::swap(prices_, c.prices);
                c.ownTally.Add(other);
                const std::uint64_t b = SegmentBits(other);
                if (b < bits) {
                    bits = b;
                    segment.swap(other);
                    chosen = recent_;
                    contenderWon = true;
                }
            }
            recent_ = chosen;
            // A simpler way won: the optimal parse's prices never saw what it found (distances
            // that take turns, say). Searched again by the prices of the winner's path, it can
            // often build on that; either way the next segment is priced by the path taken.
            if (contenderWon && effort_.optimal) {
                PriceBy(blockTally, segment);
                recent_ = start;
                ShortestPath(pos, length);
                PathTokens(length, other);
                const std::uint64_t b = SegmentBits(other);
                if (b < bits) {
                    segment.swap(other);
                    recent_ = arrivals_[length].recent;
                } else {
                    recent_ = chosen;
                }
                PriceBy(blockTally, segment);
            }
        }
        for (const Token& token : segment) {
            tokens.push_back(token);
            blockTally.Add({&token, 1});
            if (tokens.size() == kMaxBlockSymbols) flush();
        }
        pos += length;
    }
    flush();
    sink(out.Finish());
    next_ = end;
    ++membersBefore_;
}

} // namespace ace
