// The optimal parse: per segment, the cheapest path from its first position to its end over
// literal steps, repeat-distance copies and new-distance copies, priced by the current costs.
// Segments are priced by the block they join as it grows; greedy and lazy matching over the same
// candidates are the ways of lower levels that every segment is also parsed with.
#include "ace/writer/huffman_lengths.h"
#include "ace/writer/lz77_encoder.h"
#include "ace/writer/lz77_prices.h"

#include <algorithm>
#include <cmath>

namespace ace {

std::uint32_t Lz77Encoder::ShortestPath(std::size_t pos, std::size_t length) {
    constexpr std::uint32_t kUnreached = 0xFFFFFFFFu;
    arrivals_.resize(length + 1);
    arrivalPrices_.assign(length + 1, kUnreached);
    arrivalPrices_[0] = 0;
    arrivals_[0].recent = recent_;
    longMatches_.Clear();
    longMatchesAhead_.Clear();
    std::size_t longCopyEnd = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (i) SettleRecent(arrivals_[i]);
        const Arrival& here = arrivals_[i];
        const std::uint32_t herePrice = arrivalPrices_[i];
        const std::size_t at = pos + i;
        const std::size_t room = length - i;
        // Takes a step that wins.
        auto win = [&](std::size_t len, std::uint32_t price, std::uint8_t value, int entry,
                       std::uint32_t newDistance) __attribute__((always_inline)) {
            arrivalPrices_[i + len] = price;
            Arrival& next = arrivals_[i + len];
            next.from = static_cast<std::uint32_t>(i);
            next.value = value;
            next.repeatEntry = static_cast<std::int8_t>(entry);
            next.withLiteralAndRepeat = false;
            next.newDistance = newDistance;
        };
        {
            const std::uint32_t price = herePrice + kStepPrice + prices_.main[stream_[at]];
            if (price < arrivalPrices_[i + 1]) win(1, price, stream_[at], -2, 0);
        }
        // Offers a copy at every length of [first, last], priced `base` and its length symbol
        // (length - bonus).
        auto offerLengths = [&](std::size_t first, std::size_t last, std::uint32_t base, int bonus,
                                int entry, std::uint32_t newDistance)
            __attribute__((always_inline)) {
            for (std::size_t len = first; len <= last; ++len) {
                const std::uint32_t price = base + prices_.length[len - bonus];
                if (price < arrivalPrices_[i + len])
                    win(len, price, static_cast<std::uint8_t>(len - bonus), entry, newDistance);
            }
        };
        // A copy that ends one byte short of going on at the same distance: the copy, that byte
        // as a literal, and a repeat of the distance, which is then the front of the list. One
        // step of the search, so that a distance that costs much to send the first time is
        // credited with the cheap repeats it opens (a cheapest arrival would otherwise keep a
        // nearer distance in its list and never learn of them).
        auto offerWithRepeat = [&](std::size_t len, std::uint32_t price, int bonus, int entry,
                                   std::uint32_t newDistance, std::size_t distance)
            __attribute__((always_inline)) {
            const std::size_t literalAt = i + len;
            if (literalAt + 1 + kRepeatShortest > length) return;
            const std::size_t from = pos + literalAt + 1;
            const std::size_t limit =
                std::min<std::size_t>(length - literalAt - 1, kMaxLengthSymbol + kRepeatShortest);
            const std::size_t reach =
                longMatchesAhead_.Length(stream_.data(), from, distance, limit);
            if (reach < kRepeatShortest) return;
            const std::uint32_t total =
                price + 2 * kStepPrice + prices_.main[stream_[pos + literalAt]] +
                prices_.main[kRepeatSymbolBase] + prices_.length[reach - kRepeatShortest];
            const std::size_t target = literalAt + 1 + reach;
            if (total >= arrivalPrices_[target]) return;
            arrivalPrices_[target] = total;
            Arrival& next = arrivals_[target];
            next.from = static_cast<std::uint32_t>(i);
            next.value = static_cast<std::uint8_t>(len - bonus);
            next.repeatEntry = static_cast<std::int8_t>(entry);
            next.withLiteralAndRepeat = true;
            next.literal = stream_[pos + literalAt];
            next.repeatLength = static_cast<std::uint8_t>(reach - kRepeatShortest);
            next.newDistance = newDistance;
        };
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
            const std::size_t reach = longMatches_.Length(stream_.data(), at, distance, limit);
            longest = std::max(longest, reach);
            const std::uint32_t base = herePrice + kStepPrice + prices_.main[kRepeatSymbolBase + e];
            const std::size_t shortest = static_cast<std::size_t>(bonus);
            offerLengths(inLongCopy ? std::max(reach, shortest) : shortest, reach, base, bonus, e,
                         0);
            if (reach >= shortest && reach < room)
                offerWithRepeat(reach, base + prices_.length[reach - bonus], bonus, e, 0, distance);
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
                herePrice + kStepPrice + prices_.main[kDistanceSymbolBase + k] + extra * kBit;
            const std::size_t shortest = std::max<std::size_t>(covered + 1, bonus);
            offerLengths(inLongCopy ? std::max(reach, shortest) : shortest, reach, base, bonus, -1,
                         d);
            if (reach >= shortest && reach < room)
                offerWithRepeat(reach, base + prices_.length[reach - bonus], bonus, -1, d,
                                std::size_t{d} + 1);
            covered = std::max(covered, reach);
        }
        longest = std::max(longest, covered);
        if (longest >= effort_.niceLength) longCopyEnd = i + longest;
    }
    SettleRecent(arrivals_[length]);
    return arrivalPrices_[length];
}

void Lz77Encoder::SettleRecent(Arrival& a) const {
    // A repeat taken after the copy and its literal (withLiteralAndRepeat) uses the front entry
    // and leaves the list as the copy left it.
    const auto& before = arrivals_[a.from].recent;
    if (a.repeatEntry == -2) {
        a.recent = before;
    } else if (a.repeatEntry == -1) {
        a.recent = {a.newDistance, before[0], before[1], before[2]};
    } else {
        a.recent = before;
        const std::uint32_t d = before[a.repeatEntry];
        for (int k = a.repeatEntry; k > 0; --k)
            a.recent[k] = a.recent[k - 1];
        a.recent[0] = d;
    }
}

std::uint64_t CodedBits(const SymbolTally& tally) {
    std::array<std::uint8_t, kMainSymbols> mainLengths{};
    std::array<std::uint8_t, kLengthSymbols> lengthLengths{};
    HuffmanLengths(tally.main, kTableBits, mainLengths);
    HuffmanLengths(tally.length, kTableBits, lengthLengths);
    std::uint64_t bits = tally.extraBits;
    for (int s = 0; s < kMainSymbols; ++s)
        bits += std::uint64_t{tally.main[s]} * mainLengths[s];
    for (int g = 0; g < kLengthSymbols; ++g)
        bits += std::uint64_t{tally.length[g]} * lengthLengths[g];
    return bits;
}

std::uint64_t Lz77Encoder::SegmentBits(std::span<const Token> path) {
    SymbolTally tally;
    tally.Add(path);
    return CodedBits(tally);
}

namespace {

// Each symbol at what its share of the tally is worth, -log2(share), in sixteenths of a bit (at
// most what the longest code costs): the whole bits of a Huffman code made for the tally set
// symbols of nearly equal shares a bit apart, and the search then leans on that bit.
template <std::size_t N>
void PriceByShares(const std::array<std::uint32_t, N>& counts, int unseenBits,
                   std::array<int, N>& prices) {
    std::uint64_t total = 0;
    for (const auto c : counts)
        total += c;
    for (std::size_t s = 0; s < N; ++s) {
        if (!counts[s]) {
            prices[s] = unseenBits * kBit;
            continue;
        }
        const double bits = std::min(std::log2(double(total) / counts[s]), double(kTableBits));
        prices[s] = static_cast<int>(bits * kBit + 0.5);
    }
}

} // namespace

void Lz77Encoder::PriceBy(const SymbolTally& block, std::span<const Token> path, int unseenBits) {
    SymbolTally tally = block;
    tally.Add(path);
    PriceByShares(tally.main, unseenBits, prices_.main);
    PriceByShares(tally.length, unseenBits, prices_.length);
    // What a literal costs on average.
    std::uint64_t sum = 0, count = 0;
    for (int s = 0; s < 256; ++s) {
        sum += std::uint64_t{tally.main[s]} * static_cast<std::uint64_t>(prices_.main[s]);
        count += tally.main[s];
    }
    prices_.literal = count ? static_cast<int>(sum / count) : 8 * kBit;
}

Lz77Encoder::Choice Lz77Encoder::CandidateChoice(std::size_t pos, std::size_t i, std::size_t length,
                                                 int leastGain, std::size_t shortest) {
    Choice best;
    best.gain = leastGain;
    const std::size_t at = pos + i;
    const std::size_t room = length - i;
    if (room < 2) return best;
    for (int e = 0; e < 4; ++e) {
        const std::size_t distance = std::size_t{recent_[e]} + 1;
        if (distance > at) continue;
        const int bonus = RepeatBonus(e);
        const std::size_t limit = std::min<std::size_t>(room, kMaxLengthSymbol + bonus);
        const std::size_t reach = contenderMatches_.Length(stream_.data(), at, distance, limit);
        if (reach < std::max<std::size_t>(bonus, shortest)) continue;
        const int g = static_cast<int>(reach) - bonus;
        const int gain = static_cast<int>(reach) * prices_.literal -
                         prices_.main[kRepeatSymbolBase + e] - prices_.length[g];
        if (gain > best.gain) {
            best.length = reach;
            best.gain = gain;
            best.token = Token{static_cast<std::uint16_t>(kRepeatSymbolBase + e),
                               static_cast<std::uint8_t>(g), 0, 0};
            best.repeatEntry = e;
        }
    }
    for (std::uint32_t c = candidateStart_[i]; c < candidateStart_[i + 1]; ++c) {
        const auto d = candidates_[c].distance - 1;
        const int bonus = NewDistanceBonus(d);
        const std::size_t reach = std::min<std::size_t>(
            {candidates_[c].length, room, std::size_t{kMaxLengthSymbol} + bonus});
        if (reach < std::max<std::size_t>(bonus, shortest)) continue;
        const int k = DistanceClass(d);
        const int extra = k >= 2 ? k - 1 : 0;
        const int g = static_cast<int>(reach) - bonus;
        const int gain = static_cast<int>(reach) * prices_.literal -
                         prices_.main[kDistanceSymbolBase + k] - extra * kBit - prices_.length[g];
        if (gain > best.gain) {
            best.length = reach;
            best.gain = gain;
            best.token = Token{static_cast<std::uint16_t>(kDistanceSymbolBase + k),
                               static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(extra),
                               extra ? d - (1u << extra) : 0};
            best.repeatEntry = -1;
            best.newDistance = d;
        }
    }
    return best;
}

bool Lz77Encoder::CutShort(std::size_t pos, std::size_t i, std::size_t length, Choice& taken,
                           Choice& next) {
    constexpr std::size_t kLongestCut = 3;
    const std::size_t end = i + taken.length;
    if (end >= length) return false;
    next = CandidateChoice(pos, end, length);
    if (next.gain > 0) return false;
    const std::size_t bonus = taken.length - taken.token.lengthSymbol;
    std::size_t bestCut = 0, bestReach = end;
    for (std::size_t cut = 1; cut <= kLongestCut && taken.length >= cut + bonus; ++cut) {
        // A copy there may cost up to a literal more than the bytes it takes: it saves the
        // literal behind `taken`, and a distance sent now may be repeated cheaply later.
        const Choice c = CandidateChoice(pos, end - cut, length, -prices_.literal, cut + 1);
        if (c.length == 0 || end - cut + c.length <= bestReach) continue;
        next = c;
        bestCut = cut;
        bestReach = end - cut + c.length;
    }
    if (bestCut == 0) return false;
    taken.length -= bestCut;
    taken.token.lengthSymbol = static_cast<std::uint8_t>(taken.token.lengthSymbol - bestCut);
    return true;
}

void Lz77Encoder::CandidateParse(bool lazy, bool cut, std::size_t pos, std::size_t length,
                                 std::vector<Token>& tokens) {
    tokens.clear();
    contenderMatches_.Clear();
    std::size_t i = 0;
    Choice current = CandidateChoice(pos, 0, length);
    bool settled = false; // `current` is a cut's copy, taken as it is
    while (i < length) {
        if (!settled && current.gain <= 0) {
            tokens.push_back(LiteralToken(stream_[pos + i]));
            ++i;
            if (i < length) current = CandidateChoice(pos, i, length);
            continue;
        }
        if (!settled && lazy && i + 1 < length) {
            Choice next = CandidateChoice(pos, i + 1, length);
            if (next.gain > current.gain) {
                tokens.push_back(LiteralToken(stream_[pos + i]));
                ++i;
                current = next;
                continue;
            }
        }
        // The list after a copy does not depend on its length, so it can be taken before the
        // copy is cut.
        Take(current);
        Choice next; // set by CutShort for where the copy now ends
        settled = cut && CutShort(pos, i, length, current, next);
        tokens.push_back(current.token);
        i += current.length;
        if (cut)
            current = next;
        else if (i < length)
            current = CandidateChoice(pos, i, length);
    }
}

void Lz77Encoder::PathTokens(std::size_t length, std::vector<Token>& tokens) const {
    tokens.clear();
    for (std::size_t i = length; i > 0; i = arrivals_[i].from) {
        const Arrival& a = arrivals_[i];
        if (a.withLiteralAndRepeat) {
            tokens.push_back(
                Token{static_cast<std::uint16_t>(kRepeatSymbolBase), a.repeatLength, 0, 0});
            tokens.push_back(LiteralToken(a.literal));
        }
        tokens.push_back(StepToken(a));
    }
    std::reverse(tokens.begin(), tokens.end());
}

Token Lz77Encoder::StepToken(const Arrival& a) {
    if (a.repeatEntry == -2) return LiteralToken(a.value);
    if (a.repeatEntry >= 0)
        return Token{static_cast<std::uint16_t>(kRepeatSymbolBase + a.repeatEntry), a.value, 0, 0};
    const std::uint32_t d = a.newDistance;
    const int k = DistanceClass(d);
    const int extra = k >= 2 ? k - 1 : 0;
    return Token{static_cast<std::uint16_t>(kDistanceSymbolBase + k), a.value,
                 static_cast<std::uint8_t>(extra), extra ? d - (1u << extra) : 0};
}

std::int64_t Lz77Encoder::PathPrice(std::span<const Token> path) const {
    std::int64_t price = 0;
    for (const Token& t : path) {
        price += prices_.main[t.mainSymbol];
        if (t.mainSymbol >= kRepeatSymbolBase)
            price += prices_.length[t.lengthSymbol] + t.extraBitCount * kBit;
    }
    return price;
}

void Lz77Encoder::ParseSegment(std::size_t pos, std::size_t length, const SymbolTally& block,
                               bool mayReparse, std::vector<Token>& tokens) {
    search_->Take(pos, length, candidates_, candidateStart_);
    const auto start = recent_;
    ShortestPath(pos, length);
    PathTokens(length, tokens);
    recent_ = arrivals_[length].recent;
    const std::int64_t pricedBefore = mayReparse ? PathPrice(tokens) : 0;
    // The next segment is priced by the block as it now stands.
    PriceBy(block, tokens);
    if (!mayReparse) return;
    // A second search pays only where the new prices tell a story of their own; elsewhere it
    // hardly ever does, and it costs as much as the first.
    const std::int64_t pricedAfter = PathPrice(tokens);
    if (pricedBefore - pricedAfter <= static_cast<std::int64_t>(tokens.size()) * kReparseMismatch)
        return;
    const auto firstRecent = recent_;
    recent_ = start;
    // The first path shows what the member's bytes want; a symbol it did not use would cost a
    // place in the tables besides its code.
    PriceBy(block, tokens, kUnseenInSecondSearchBits);
    ShortestPath(pos, length);
    PathTokens(length, second_);
    SymbolTally first = block, other = block;
    first.Add(tokens);
    other.Add(second_);
    if (CodedBits(other) >= CodedBits(first)) {
        recent_ = firstRecent;
        PriceBy(block, tokens);
        return;
    }
    tokens.swap(second_);
    recent_ = arrivals_[length].recent;
    PriceBy(block, tokens);
}

} // namespace ace
