#include "ace/writer/lz77_encoder.h"

#include "ace/writer/bit_writer.h"
#include "ace/writer/block_writer.h"
#include "ace/writer/lz77_prices.h"

#include <algorithm>
#include <stdexcept>

namespace ace {

MatchEffort EffortForLevel(int level) {
    static constexpr MatchEffort kEfforts[] = {
        {4, 16, false, false, 1}, {8, 32, false, false, 1},  {12, 48, true, false, 1},
        {24, 64, true, false, 1}, {24, 64, true, true, 1},   {48, 128, true, true, 1},
        {96, 192, true, true, 2}, {128, 259, true, true, 2}, {256, 259, true, true, 2},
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
        std::vector<Token> segment;
        for (std::size_t pos = begin; pos < end;) {
            const std::size_t length = std::min(kOptimalSegment, end - pos);
            ParseSegment(pos, length, segment);
            for (const Token& token : segment) {
                tokens.push_back(token);
                if (tokens.size() == kMaxBlockSymbols) flush();
            }
            pos += length;
        }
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
