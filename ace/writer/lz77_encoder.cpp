#include "ace/writer/lz77_encoder.h"

#include "ace/writer/bit_writer.h"
#include "ace/writer/block_writer.h"

#include <algorithm>
#include <stdexcept>

namespace ace {
namespace {

constexpr int kBit = 16; // costs are kept in sixteenths of a bit
constexpr int kUnusedSymbolBits = 12;
// Added to every step of the optimal parse: among paths of equal price the one with fewer
// tokens wins, which keeps the codes of the next block short.
constexpr std::uint32_t kStepPrice = 1;
// Halves of a block get codes of their own when that pays, down to this many tokens.
constexpr std::size_t kSmallestSplitBlock = 1024;

Token LiteralToken(std::uint8_t byte) {
    return Token{byte, 0, 0, 0};
}

} // namespace

MatchEffort EffortForLevel(int level) {
    static constexpr MatchEffort kEfforts[] = {
        {4, 16, false, false},   {8, 32, false, false},   {12, 48, true, false},
        {24, 64, true, false},   {24, 64, true, true},    {48, 128, true, true},
        {96, 192, true, true},   {256, 259, true, true},  {512, 259, true, true},
    };
    return kEfforts[std::clamp(level, 1, 9) - 1];
}

Lz77Encoder::Lz77Encoder(std::span<const std::uint8_t> stream, int level)
    : stream_(stream), effort_(EffortForLevel(level)), finder_(stream) {
    // Chain positions are 32-bit.
    if (stream.size() > 0x7FFFFFFF) throw std::runtime_error("too much data for one stream");
    // First guesses until a block has been coded: bytes cost about a byte, copies a little.
    for (int s = 0; s < kMainSymbols; ++s)
        mainCost_[s] = (s < 256 ? 8 : s < 260 ? 5 : 7) * kBit;
    for (int g = 0; g < kLengthSymbols; ++g)
        lengthCost_[g] = (g < 16 ? 4 : 7) * kBit;
    literalCost_ = 8 * kBit;
}

void Lz77Encoder::UpdateCosts(const BlockCodeLengths& lengths) {
    for (int s = 0; s < kMainSymbols; ++s)
        mainCost_[s] = (lengths.main[s] ? lengths.main[s] : kUnusedSymbolBits) * kBit;
    for (int g = 0; g < kLengthSymbols; ++g)
        lengthCost_[g] = (lengths.length[g] ? lengths.length[g] : kUnusedSymbolBits) * kBit;
    // The expected cost of a literal: each code length weighted by the share 2^-length it stands
    // for.
    long sum = 0, count = 0;
    for (int s = 0; s < 256; ++s) {
        if (!lengths.main[s]) continue;
        const long weight = 1L << (16 - lengths.main[s]);
        sum += weight * lengths.main[s];
        count += weight;
    }
    literalCost_ = count ? static_cast<int>(sum * kBit / count) : 8 * kBit;
}

Lz77Encoder::Choice Lz77Encoder::BestAt(std::size_t pos, std::size_t end) {
    Choice best;
    const std::size_t room = end - pos;
    if (room < 2) {
        finder_.InsertUpTo(pos + 1);
        return best;
    }
    for (int e = 0; e < 4; ++e) {
        const std::size_t distance = std::size_t{recent_[e]} + 1;
        if (distance > pos) continue;
        const int bonus = RepeatBonus(e);
        const std::size_t limit = std::min<std::size_t>(room, kMaxLengthSymbol + bonus);
        const std::size_t length = finder_.CommonLength(pos - distance, pos, limit);
        if (length < static_cast<std::size_t>(bonus)) continue;
        const int g = static_cast<int>(length) - bonus;
        const int gain = static_cast<int>(length) * literalCost_ -
                         mainCost_[kRepeatSymbolBase + e] - lengthCost_[g];
        if (gain > best.gain) {
            best.length = length;
            best.gain = gain;
            best.token = Token{static_cast<std::uint16_t>(kRepeatSymbolBase + e),
                               static_cast<std::uint8_t>(g), 0, 0};
            best.repeatEntry = e;
        }
    }
    if (best.length >= effort_.niceLength) {
        finder_.InsertUpTo(pos + 1);
        return best;
    }
    const std::size_t limit = std::min<std::size_t>(room, kMaxLengthSymbol + 4);
    finder_.Search(pos, limit, effort_.chainDepth, effort_.niceLength,
                   [&](std::size_t distance, std::size_t length) {
                       const auto d = static_cast<std::uint32_t>(distance - 1);
                       const int bonus = NewDistanceBonus(d);
                       length = std::min<std::size_t>(length, kMaxLengthSymbol + bonus);
                       if (length < static_cast<std::size_t>(bonus)) return;
                       const int k = DistanceClass(d);
                       const int extra = k >= 2 ? k - 1 : 0;
                       const int g = static_cast<int>(length) - bonus;
                       const int gain = static_cast<int>(length) * literalCost_ -
                                        mainCost_[kDistanceSymbolBase + k] - extra * kBit -
                                        lengthCost_[g];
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

std::vector<std::uint8_t> Lz77Encoder::EncodeMember(std::size_t begin, std::size_t end) {
    BitWriter out;
    recent_ = {};
    std::vector<Token> tokens;
    tokens.reserve(kMaxBlockSymbols);
    auto flush = [&]() {
        if (tokens.empty()) return;
        UpdateCosts(WriteSplitBlocks(out, tokens, kSmallestSplitBlock));
        tokens.clear();
    };

    if (effort_.optimal) {
        ParseOptimal(begin, end, [&](const Token& token) {
            tokens.push_back(token);
            if (tokens.size() == kMaxBlockSymbols) flush();
        });
        flush();
        return out.Finish();
    }

    std::size_t pos = begin;
    Choice current = BestAt(pos, end);
    while (pos < end) {
        if (current.gain <= 0) {
            tokens.push_back(LiteralToken(stream_[pos]));
            ++pos;
            if (tokens.size() == kMaxBlockSymbols) flush();
            if (pos < end) current = BestAt(pos, end);
            continue;
        }
        if (effort_.lazy && pos + 1 < end) {
            // A literal now may open a better copy one byte on; the repeat list is unchanged
            // by a literal, so the next position's choice stays valid.
            Choice next = BestAt(pos + 1, end);
            if (next.gain > current.gain) {
                tokens.push_back(LiteralToken(stream_[pos]));
                ++pos;
                if (tokens.size() == kMaxBlockSymbols) flush();
                current = next;
                continue;
            }
        }
        tokens.push_back(current.token);
        Take(current);
        pos += current.length;
        if (tokens.size() == kMaxBlockSymbols) flush();
        finder_.InsertUpTo(pos);
        if (pos < end) current = BestAt(pos, end);
    }
    flush();
    return out.Finish();
}

} // namespace ace

namespace ace {

template <typename Emit>
void Lz77Encoder::ParseOptimal(std::size_t pos, std::size_t end, Emit&& emit) {
    // Segments of this many positions are solved at a time; a copy may not cross a segment's
    // end, which costs little at this size.
    constexpr std::size_t kSegment = 1 << 14;
    struct Arrival {
        std::uint32_t price = 0xFFFFFFFFu; // sixteenths of a bit from the segment's start
        std::uint32_t from = 0;
        Token token{};
        std::int8_t repeatEntry = -2; // -2 literal, -1 new distance, 0..3 repeat entry
        std::uint32_t newDistance = 0;
        std::array<std::uint32_t, 4> recent{};
    };
    std::vector<Arrival> node(kSegment + 1);
    std::vector<Token> path;

    while (pos < end) {
        const std::size_t length = std::min(kSegment, end - pos);
        for (auto& n : node)
            n.price = 0xFFFFFFFFu;
        node[0].price = 0;
        node[0].recent = recent_;
        std::size_t skipUntil = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const Arrival& here = node[i];
            const std::size_t at = pos + i;
            const std::size_t room = length - i;
            // Literal.
            {
                const std::uint32_t price = here.price + kStepPrice + mainCost_[stream_[at]];
                Arrival& next = node[i + 1];
                if (price < next.price) {
                    next.price = price;
                    next.from = static_cast<std::uint32_t>(i);
                    next.token = LiteralToken(stream_[at]);
                    next.repeatEntry = -2;
                    next.recent = here.recent;
                }
            }
            if (room < 2) {
                finder_.InsertUpTo(at + 1);
                continue;
            }
            // Inside a long copy no new distances are searched and repeats are offered at their
            // full length only: that keeps runs and long repeats from costing a search per byte,
            // while a path that ends a copy early can still go on with a repeat.
            const bool inLongCopy = i < skipUntil;
            auto offer = [&](std::size_t len, std::uint32_t price, const Token& token, int entry,
                             std::uint32_t newDistance) {
                Arrival& next = node[i + len];
                if (price >= next.price) return;
                next.price = price;
                next.from = static_cast<std::uint32_t>(i);
                next.token = token;
                next.repeatEntry = static_cast<std::int8_t>(entry);
                next.newDistance = newDistance;
                if (entry == -1) {
                    next.recent = {newDistance, here.recent[0], here.recent[1], here.recent[2]};
                } else {
                    next.recent = here.recent;
                    const std::uint32_t d = here.recent[entry];
                    for (int k = entry; k > 0; --k)
                        next.recent[k] = next.recent[k - 1];
                    next.recent[0] = d;
                }
            };
            // Repeat distances, every length they reach.
            std::size_t longestRepeat = 0;
            for (int e = 0; e < 4; ++e) {
                const std::size_t distance = std::size_t{here.recent[e]} + 1;
                if (distance > at) continue;
                const int bonus = RepeatBonus(e);
                const std::size_t limit = std::min<std::size_t>(room, kMaxLengthSymbol + bonus);
                const std::size_t reach = finder_.CommonLength(at - distance, at, limit);
                longestRepeat = std::max(longestRepeat, reach);
                for (std::size_t len = inLongCopy ? reach : bonus; len <= reach; ++len) {
                    const int g = static_cast<int>(len) - bonus;
                    offer(len, here.price + kStepPrice + mainCost_[kRepeatSymbolBase + e] + lengthCost_[g],
                          Token{static_cast<std::uint16_t>(kRepeatSymbolBase + e),
                                static_cast<std::uint8_t>(g), 0, 0},
                          e, 0);
                }
            }
            if (inLongCopy) {
                finder_.InsertUpTo(at + 1);
                continue;
            }
            // New distances: each candidate is the nearest for the lengths above the previous.
            std::size_t covered = 1;
            const std::size_t limit = std::min<std::size_t>(room, kMaxLengthSymbol + 4);
            finder_.Search(at, limit, effort_.chainDepth, effort_.niceLength,
                           [&](std::size_t distance, std::size_t reach) {
                               const auto d = static_cast<std::uint32_t>(distance - 1);
                               const int bonus = NewDistanceBonus(d);
                               reach = std::min<std::size_t>(reach, kMaxLengthSymbol + bonus);
                               const int k = DistanceClass(d);
                               const int extra = k >= 2 ? k - 1 : 0;
                               const std::uint32_t base = here.price + kStepPrice +
                                                          mainCost_[kDistanceSymbolBase + k] +
                                                          extra * kBit;
                               for (std::size_t len = std::max<std::size_t>(covered + 1, bonus);
                                    len <= reach; ++len) {
                                   const int g = static_cast<int>(len) - bonus;
                                   offer(len, base + lengthCost_[g],
                                         Token{static_cast<std::uint16_t>(kDistanceSymbolBase + k),
                                               static_cast<std::uint8_t>(g),
                                               static_cast<std::uint8_t>(extra),
                                               extra ? d - (1u << extra) : 0},
                                         -1, d);
                               }
                               covered = std::max(covered, reach);
                           });
            const std::size_t longest = std::max(longestRepeat, covered);
            if (longest >= effort_.niceLength) skipUntil = i + longest;
        }
        // Walk back from the segment's end, then hand the tokens out in order.
        path.clear();
        for (std::size_t i = length; i > 0; i = node[i].from)
            path.push_back(node[i].token);
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            emit(*it);
        recent_ = node[length].recent;
        pos += length;
        finder_.InsertUpTo(pos);
    }
}

} // namespace ace
