// The optimal parse: per segment, the cheapest path from its first position to its end over
// literal steps, repeat-distance copies and new-distance copies, priced by the current costs.
// Further passes price the same candidates by the statistics of the pass before.
#include "ace/writer/huffman_lengths.h"
#include "ace/writer/lz77_encoder.h"
#include "ace/writer/lz77_prices.h"

#include <algorithm>

namespace ace {

std::uint32_t Lz77Encoder::ShortestPath(std::size_t pos, std::size_t length) {
    constexpr std::uint32_t kUnreached = 0xFFFFFFFFu;
    arrivals_.resize(length + 1);
    for (auto& a : arrivals_)
        a.price = kUnreached;
    arrivals_[0].price = 0;
    arrivals_[0].recent = recent_;
    std::size_t longCopyEnd = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const Arrival& here = arrivals_[i];
        const std::size_t at = pos + i;
        const std::size_t room = length - i;
        auto offer = [&](std::size_t len, std::uint32_t price, const Token& token, int entry,
                         std::uint32_t newDistance) {
            Arrival& next = arrivals_[i + len];
            if (price >= next.price) return;
            next.price = price;
            next.from = static_cast<std::uint32_t>(i);
            next.token = token;
            next.repeatEntry = static_cast<std::int8_t>(entry);
            if (entry == -2) {
                next.recent = here.recent;
            } else if (entry == -1) {
                next.recent = {newDistance, here.recent[0], here.recent[1], here.recent[2]};
            } else {
                next.recent = here.recent;
                const std::uint32_t d = here.recent[entry];
                for (int k = entry; k > 0; --k)
                    next.recent[k] = next.recent[k - 1];
                next.recent[0] = d;
            }
        };
        offer(1, here.price + kStepPrice + mainCost_[stream_[at]], LiteralToken(stream_[at]), -2,
              0);
        if (room < 2) continue;
        // Inside a long copy repeats are offered at their full length only: that keeps runs and
        // long repeats from costing a pass over every length at every byte, while a path that
        // ends a copy early can still go on with a repeat. (The search skips such stretches
        // on its own.)
        const bool inLongCopy = i < longCopyEnd;
        std::size_t longest = 0;
        for (int e = 0; e < 4; ++e) {
            const std::size_t distance = std::size_t{here.recent[e]} + 1;
            if (distance > at) continue;
            // An entry that repeats an earlier one costs no less and reaches no farther.
            if ((e > 0 && here.recent[e] == here.recent[0]) ||
                (e > 1 && here.recent[e] == here.recent[1]) ||
                (e > 2 && here.recent[e] == here.recent[2]))
                continue;
            const int bonus = RepeatBonus(e);
            const std::size_t limit = std::min<std::size_t>(room, kMaxLengthSymbol + bonus);
            const std::size_t reach = CommonLength(stream_.data(), at - distance, at, limit);
            longest = std::max(longest, reach);
            const std::uint32_t base = here.price + kStepPrice + mainCost_[kRepeatSymbolBase + e];
            const std::size_t shortest = static_cast<std::size_t>(bonus);
            for (std::size_t len = inLongCopy ? std::max(reach, shortest) : shortest; len <= reach;
                 ++len) {
                const int g = static_cast<int>(len) - bonus;
                offer(len, base + lengthCost_[g],
                      Token{static_cast<std::uint16_t>(kRepeatSymbolBase + e),
                            static_cast<std::uint8_t>(g), 0, 0},
                      e, 0);
            }
        }
        // New distances: each candidate is the nearest for the lengths above the one before.
        std::size_t covered = 1;
        for (std::uint32_t c = candidateStart_[i]; c < candidateStart_[i + 1]; ++c) {
            const auto d = candidates_[c].distance - 1;
            const int bonus = NewDistanceBonus(d);
            const std::size_t reach = std::min<std::size_t>(
                {candidates_[c].length, room, std::size_t{kMaxLengthSymbol} + bonus});
            const int k = DistanceClass(d);
            const int extra = k >= 2 ? k - 1 : 0;
            const std::uint32_t base =
                here.price + kStepPrice + mainCost_[kDistanceSymbolBase + k] + extra * kBit;
            const std::size_t shortest = std::max<std::size_t>(covered + 1, bonus);
            for (std::size_t len = inLongCopy ? std::max(reach, shortest) : shortest; len <= reach;
                 ++len) {
                const int g = static_cast<int>(len) - bonus;
                offer(len, base + lengthCost_[g],
                      Token{static_cast<std::uint16_t>(kDistanceSymbolBase + k),
                            static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(extra),
                            extra ? d - (1u << extra) : 0},
                      -1, d);
            }
            covered = std::max(covered, reach);
        }
        longest = std::max(longest, covered);
        if (longest >= effort_.niceLength) longCopyEnd = i + longest;
    }
    return arrivals_[length].price;
}

void Lz77Encoder::ParseSegment(std::size_t pos, std::size_t length, std::vector<Token>& tokens) {
    auto walkBack = [&] {
        tokens.clear();
        for (std::size_t i = length; i > 0; i = arrivals_[i].from)
            tokens.push_back(arrivals_[i].token);
        std::reverse(tokens.begin(), tokens.end());
    };
    const auto start = recent_;
    search_->Take(pos, length, candidates_, candidateStart_);
    ShortestPath(pos, length);
    walkBack();
    for (int pass = 1; pass < effort_.passes; ++pass) {
        // Price the same candidates by what this segment's own path used.
        std::vector<std::uint32_t> mainFreq(kMainSymbols, 0), lengthFreq(kLengthSymbols, 0);
        for (const Token& t : tokens) {
            ++mainFreq[t.mainSymbol];
            if (t.mainSymbol >= kRepeatSymbolBase) ++lengthFreq[t.lengthSymbol];
        }
        BlockCodeLengths lengths;
        const auto main = HuffmanLengths(mainFreq, kTableBits);
        const auto len = HuffmanLengths(lengthFreq, kTableBits);
        std::copy(main.begin(), main.end(), lengths.main.begin());
        std::copy(len.begin(), len.end(), lengths.length.begin());
        UpdateCosts(lengths, kUnusedSymbolBits);
        recent_ = start;
        ShortestPath(pos, length);
        walkBack();
    }
    recent_ = arrivals_[length].recent;
}

} // namespace ace
