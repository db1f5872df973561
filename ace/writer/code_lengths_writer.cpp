#include "ace/writer/code_lengths_writer.h"

#include "ace/writer/code_order.h"
#include "ace/writer/huffman_lengths.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>

namespace ace {
namespace {

constexpr int kMinZeroRun = 4;
constexpr int kMaxZeroRun = 19;
constexpr int kRunExtraBits = 4;
constexpr int kHeaderBits = 9 + 4 + 4;
constexpr int kPreLengthBits = 3;
constexpr int kLengthValues = 16; // lengths 0..15; 0 for an unused symbol
// Pre-code sizes tried beyond the smallest that holds the lengths: a wider one changes where the
// differences wrap, which rarely pays by more than this.
constexpr int kWiderPreCode = 3;

// A difference is zero exactly where two neighbours have the same length (the first symbol's
// neighbour being an unused one), whatever the base and size. So a table is described, for any
// choice of them, by its zero stretches and by how often each pair of unequal lengths follows.
struct LengthsShape {
    std::array<std::array<std::uint32_t, kLengthValues>, kLengthValues> pairs{};
    std::vector<std::uint32_t> zeroStretches;
};

// Walks the lengths as a table sends them: each stretch of zero differences (possibly empty),
// then the change from one length to the next, and the last stretch.
template <typename Stretch, typename Change>
void ForEachStep(const std::vector<std::uint8_t>& lengths, Stretch&& onStretch, Change&& onChange) {
    int previous = 0;
    std::uint32_t stretch = 0;
    for (auto l : lengths) {
        if (l == previous) {
            ++stretch;
            continue;
        }
        onStretch(stretch);
        stretch = 0;
        onChange(previous, static_cast<int>(l));
        previous = l;
    }
    onStretch(stretch);
}

LengthsShape ShapeOf(const std::vector<std::uint8_t>& lengths) {
    LengthsShape shape;
    ForEachStep(
        lengths,
        [&](std::uint32_t stretch) {
            if (stretch) shape.zeroStretches.push_back(stretch);
        },
        [&](int from, int to) { ++shape.pairs[from][to]; });
    return shape;
}

// How a stretch of zero differences is sent: as single zeros, or as runs of 4..19 with the
// rest single. Without prices, runs are as long as they can be.
struct ZeroSplit {
    std::uint32_t singles = 0, runs = 0;
};
struct ZeroPrices {
    bool greedy = true;
    std::uint32_t zero = 0, run = 0; // run includes its extra bits
};

ZeroSplit SplitZeros(std::uint32_t k, const ZeroPrices& p) {
    if (k < kMinZeroRun) return {k, 0};
    const std::uint32_t full = k / kMaxZeroRun, rest = k % kMaxZeroRun;
    const std::uint32_t covering = full + (rest ? 1 : 0); // runs alone cover k
    if (p.greedy)
        return rest >= kMinZeroRun || rest == 0 ? ZeroSplit{0, covering} : ZeroSplit{rest, full};
    ZeroSplit best{k, 0};
    std::uint64_t bestCost = std::uint64_t{k} * p.zero;
    const std::uint64_t fullCost = std::uint64_t{full} * p.run + std::uint64_t{rest} * p.zero;
    if (full && fullCost < bestCost) {
        best = {rest, full};
        bestCost = fullCost;
    }
    if (std::uint64_t{covering} * p.run < bestCost) best = {0, covering};
    return best;
}

struct LengthsPlan {
    int lo = 0, u = 0;
    ZeroPrices split;
    std::array<std::uint8_t, kPreSymbols> preLengths{};
    std::uint64_t bits = ~std::uint64_t{0};
};

// Prices one split of the zero stretches for one base and size.
LengthsPlan PriceFor(const LengthsShape& shape,
                     const std::array<std::uint32_t, kPreSymbols>& nonzero, int lo, int u,
                     const ZeroPrices& split) {
    std::array<std::uint32_t, kPreSymbols> freq{};
    std::copy(nonzero.begin(), nonzero.begin() + u, freq.begin());
    for (auto k : shape.zeroStretches) {
        const ZeroSplit z = SplitZeros(k, split);
        freq[0] += z.singles;
        freq[u] += z.runs;
    }
    LengthsPlan plan;
    plan.lo = lo;
    plan.u = u;
    plan.split = split;
    const std::size_t symbols = static_cast<std::size_t>(u) + 1;
    HuffmanLengths(std::span<const std::uint32_t>(freq.data(), symbols), kPreTableBits,
                   std::span<std::uint8_t>(plan.preLengths.data(), symbols));
    // A lone pre-code symbol has length 1: the one bit the decoder consumes for it.
    std::uint64_t bits = kHeaderBits + kPreLengthBits * (u + 1);
    for (int s = 0; s <= u; ++s)
        bits += std::uint64_t{freq[s]} * (plan.preLengths[s] + (s == u ? kRunExtraBits : 0));
    plan.bits = bits;
    return plan;
}

// The cheapest plan for one base and size: greedy runs, or the splits re-chosen by the prices
// of the pre-code that greedy runs led to (further rounds gained next to nothing).
LengthsPlan PlanFor(const LengthsShape& shape, int lo, int u) {
    std::array<std::uint32_t, kPreSymbols> nonzero{};
    for (int a = 0; a < kLengthValues; ++a) {
        const int va = a ? a - lo : 0;
        for (int b = 0; b < kLengthValues; ++b) {
            if (!shape.pairs[a][b]) continue;
            const int vb = b ? b - lo : 0;
            nonzero[(vb - va + u) % u] += shape.pairs[a][b];
        }
    }
    LengthsPlan best = PriceFor(shape, nonzero, lo, u, ZeroPrices{});
    if (shape.zeroStretches.empty()) return best;
    // A difference the pre-code has no code for yet is priced as its longest code.
    ZeroPrices prices;
    prices.greedy = false;
    prices.zero = best.preLengths[0] ? best.preLengths[0] : kPreTableBits;
    prices.run = (best.preLengths[u] ? best.preLengths[u] : kPreTableBits) + kRunExtraBits;
    LengthsPlan plan = PriceFor(shape, nonzero, lo, u, prices);
    return plan.bits < best.bits ? plan : best;
}

LengthsPlan BestPlan(const std::vector<std::uint8_t>& lengths) {
    if (lengths.empty() || lengths.size() > 512) throw std::logic_error("bad code length count");
    int shortest = 15, longest = 0;
    for (auto l : lengths) {
        if (!l) continue;
        shortest = std::min<int>(shortest, l);
        longest = std::max<int>(longest, l);
    }
    if (longest == 0 || longest > 14) throw std::logic_error("bad code lengths");

    // Values 1..U-1 stand for lengths lo+1..lo+U-1; value 0 for an unused symbol.
    const LengthsShape shape = ShapeOf(lengths);
    LengthsPlan best;
    for (int lo = 0; lo < shortest; ++lo) {
        for (int u = longest - lo + 1; u <= std::min(15, longest - lo + kWiderPreCode); ++u) {
            LengthsPlan plan = PlanFor(shape, lo, u);
            if (plan.bits < best.bits) best = std::move(plan);
        }
    }
    return best;
}

// BestPlan of the same lengths is asked for more than once on their way to the archive (priced
// while the lengths are chosen and tuned, then written): the last few plans are kept, per thread.
const LengthsPlan& RecentPlan(const std::vector<std::uint8_t>& lengths) {
    constexpr std::size_t kKept = 4;
    struct Kept {
        std::vector<std::uint8_t> lengths;
        LengthsPlan plan;
    };
    thread_local std::array<Kept, kKept> kept;
    thread_local std::size_t next = 0;
    for (const Kept& k : kept)
        if (!k.lengths.empty() && k.lengths == lengths) return k.plan;
    Kept& k = kept[next];
    next = (next + 1) % kKept;
    k.plan = BestPlan(lengths);
    k.lengths = lengths;
    return k.plan;
}

} // namespace

std::uint64_t CodeLengthsBits(const std::vector<std::uint8_t>& lengths) {
    return RecentPlan(lengths).bits;
}

CodeLengthsEncoding ChooseCodeLengthsEncoding(const std::vector<std::uint8_t>& lengths) {
    const LengthsPlan& plan = RecentPlan(lengths);
    return {
        plan.lo, plan.u,
        std::vector<std::uint8_t>(plan.preLengths.begin(), plan.preLengths.begin() + plan.u + 1),
        plan.bits};
}

void WriteCodeLengths(BitWriter& out, const std::vector<std::uint8_t>& lengths) {
    const LengthsPlan best = RecentPlan(lengths);
    std::vector<BitCode> preCodes;
    if (!AssignCodes(kPreTableBits,
                     std::vector<std::uint8_t>(best.preLengths.begin(),
                                               best.preLengths.begin() + best.u + 1),
                     preCodes))
        throw std::logic_error("pre-code does not fit its table");
    const std::uint64_t start = out.BitCount();
    out.Put(static_cast<std::uint32_t>(lengths.size() - 1), 9);
    out.Put(static_cast<std::uint32_t>(best.lo), 4);
    out.Put(static_cast<std::uint32_t>(best.u), 4);
    for (int s = 0; s <= best.u; ++s)
        out.Put(best.preLengths[s], kPreLengthBits);

    auto putSymbol = [&](int symbol) { out.Put(preCodes[symbol].bits, preCodes[symbol].length); };
    auto putZeros = [&](std::uint32_t k) {
        const ZeroSplit split = SplitZeros(k, best.split);
        // Runs take 19 where the others can still take at least 4 each.
        std::uint32_t left = k - split.singles;
        for (std::uint32_t r = split.runs; r > 0; --r) {
            const std::uint32_t take =
                std::min<std::uint32_t>(kMaxZeroRun, left - kMinZeroRun * (r - 1));
            putSymbol(best.u);
            out.Put(take - kMinZeroRun, kRunExtraBits);
            left -= take;
        }
        for (std::uint32_t s = 0; s < split.singles; ++s)
            putSymbol(0);
    };
    ForEachStep(lengths, putZeros, [&](int from, int to) {
        const int value = to ? to - best.lo : 0, before = from ? from - best.lo : 0;
        putSymbol((value - before + best.u) % best.u);
    });
    if (out.BitCount() - start != best.bits) throw std::logic_error("code length table miscounted");
}

} // namespace ace
