#include "ace/writer/code_lengths_writer.h"

#include "ace/writer/code_order.h"
#include "ace/writer/huffman_lengths.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace ace {
namespace {

constexpr int kMinZeroRun = 4;
constexpr int kMaxZeroRun = 19;
constexpr int kRunExtraBits = 4;
constexpr int kHeaderBits = 9 + 4 + 4;
constexpr int kPreLengthBits = 3;

struct PreCodeStep {
    std::uint8_t symbol;
    std::uint8_t runExtra; // only for the run symbol: run length - 4
};

struct LengthsPlan {
    int lo = 0, u = 0;
    std::vector<PreCodeStep> steps;
    std::vector<std::uint8_t> preLengths;
    std::uint64_t bits = ~std::uint64_t{0};
};

// Appends the steps for `count` zero differences. With prices (in bits) for a single zero and
// for a run, the split is the cheapest; without them, runs are as long as they can be.
void AppendZeros(std::vector<PreCodeStep>& steps, std::size_t count, int u, const int* zeroPrice,
                 const int* runPrice) {
    if (!zeroPrice) {
        while (count >= kMinZeroRun) {
            const std::size_t run = std::min<std::size_t>(count, kMaxZeroRun);
            steps.push_back({static_cast<std::uint8_t>(u),
                             static_cast<std::uint8_t>(run - kMinZeroRun)});
            count -= run;
        }
        steps.insert(steps.end(), count, PreCodeStep{0, 0});
        return;
    }
    // cost[k]: the cheapest way to send k zeros; last[k]: the final step's size.
    thread_local std::vector<std::uint32_t> cost;
    thread_local std::vector<std::uint8_t> last;
    cost.assign(count + 1, 0);
    last.assign(count + 1, 0);
    for (std::size_t k = 1; k <= count; ++k) {
        cost[k] = cost[k - 1] + static_cast<std::uint32_t>(*zeroPrice);
        last[k] = 1;
        for (std::size_t run = kMinZeroRun; run <= kMaxZeroRun && run <= k; ++run) {
            const std::uint32_t c = cost[k - run] + static_cast<std::uint32_t>(*runPrice);
            if (c < cost[k]) {
                cost[k] = c;
                last[k] = static_cast<std::uint8_t>(run);
            }
        }
    }
    const std::size_t first = steps.size();
    for (std::size_t k = count; k > 0; k -= last[k]) {
        if (last[k] == 1)
            steps.push_back({0, 0});
        else
            steps.push_back({static_cast<std::uint8_t>(u),
                             static_cast<std::uint8_t>(last[k] - kMinZeroRun)});
    }
    std::reverse(steps.begin() + static_cast<std::ptrdiff_t>(first), steps.end());
}

// The steps for the differences, splitting zero stretches by the given prices (or greedily).
void BuildSteps(const std::vector<std::uint8_t>& diffs, int u, const int* zeroPrice,
                const int* runPrice, std::vector<PreCodeStep>& steps) {
    steps.clear();
    for (std::size_t i = 0; i < diffs.size();) {
        if (diffs[i] != 0) {
            steps.push_back({diffs[i], 0});
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < diffs.size() && diffs[end] == 0)
            ++end;
        AppendZeros(steps, end - i, u, zeroPrice, runPrice);
        i = end;
    }
}

// Fills in the pre-code for plan.steps and the plan's total bits.
void PriceSteps(LengthsPlan& plan) {
    std::vector<std::uint32_t> freq(static_cast<std::size_t>(plan.u) + 1, 0);
    for (const auto& step : plan.steps)
        ++freq[step.symbol];
    plan.preLengths = HuffmanLengths(freq, kPreTableBits);
    // A lone pre-code symbol still costs the one bit the decoder consumes for it.
    std::uint64_t bits = kHeaderBits + kPreLengthBits * (plan.u + 1);
    for (int s = 0; s <= plan.u; ++s)
        bits += std::uint64_t{freq[s]} * (plan.preLengths[s] + (s == plan.u ? kRunExtraBits : 0));
    plan.bits = bits;
}

// The cheapest plan for one choice of base and size: greedy runs first, then splits of the zero
// stretches re-chosen by the prices of the pre-code they led to, while that pays.
LengthsPlan PlanFor(const std::vector<std::uint8_t>& lengths, int lo, int u) {
    std::vector<std::uint8_t> diffs(lengths.size());
    int previous = 0;
    bool anyZero = false;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const int value = lengths[i] ? lengths[i] - lo : 0;
        diffs[i] = static_cast<std::uint8_t>(i == 0 ? value : (value - previous + u) % u);
        anyZero |= diffs[i] == 0;
        previous = value;
    }
    LengthsPlan best;
    best.lo = lo;
    best.u = u;
    BuildSteps(diffs, u, nullptr, nullptr, best.steps);
    PriceSteps(best);
    if (!anyZero) return best;
    for (int round = 0; round < 3; ++round) {
        // Symbols the pre-code does not have yet are priced as its longest code would be.
        const int zeroPrice = best.preLengths[0] ? best.preLengths[0] : kPreTableBits;
        const int runPrice = (best.preLengths[u] ? best.preLengths[u] : kPreTableBits) +
                             kRunExtraBits;
        LengthsPlan plan;
        plan.lo = lo;
        plan.u = u;
        BuildSteps(diffs, u, &zeroPrice, &runPrice, plan.steps);
        PriceSteps(plan);
        if (plan.bits >= best.bits) break;
        best = std::move(plan);
    }
    return best;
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
    LengthsPlan best;
    for (int lo = 0; lo < shortest; ++lo) {
        for (int u = longest - lo + 1; u <= 15; ++u) {
            LengthsPlan plan = PlanFor(lengths, lo, u);
            if (plan.bits < best.bits) best = std::move(plan);
        }
    }
    return best;
}

} // namespace

std::uint64_t CodeLengthsBits(const std::vector<std::uint8_t>& lengths) {
    return BestPlan(lengths).bits;
}

void WriteCodeLengths(BitWriter& out, const std::vector<std::uint8_t>& lengths) {
    const LengthsPlan best = BestPlan(lengths);
    std::vector<BitCode> preCodes;
    if (!AssignCodes(kPreTableBits, best.preLengths, preCodes))
        throw std::logic_error("pre-code does not fit its table");
    out.Put(static_cast<std::uint32_t>(lengths.size() - 1), 9);
    out.Put(static_cast<std::uint32_t>(best.lo), 4);
    out.Put(static_cast<std::uint32_t>(best.u), 4);
    for (int s = 0; s <= best.u; ++s)
        out.Put(best.preLengths[s], kPreLengthBits);
    for (const auto& step : best.steps) {
        const BitCode& code = preCodes[step.symbol];
        out.Put(code.bits, code.length);
        if (step.symbol == best.u) out.Put(step.runExtra, kRunExtraBits);
    }
}

} // namespace ace
