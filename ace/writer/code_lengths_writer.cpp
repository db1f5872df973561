#include "ace/writer/code_lengths_writer.h"

#include "ace/writer/code_order.h"
#include "ace/writer/huffman_lengths.h"

#include <algorithm>
#include <stdexcept>

namespace ace {
namespace {

constexpr int kMinZeroRun = 4;
constexpr int kMaxZeroRun = 19;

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

// The pre-code steps for one choice of base and size, and what they cost.
LengthsPlan PlanFor(const std::vector<std::uint8_t>& lengths, int lo, int u) {
    LengthsPlan plan;
    plan.lo = lo;
    plan.u = u;
    std::vector<std::uint8_t> diffs(lengths.size());
    int previous = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const int value = lengths[i] ? lengths[i] - lo : 0;
        diffs[i] = static_cast<std::uint8_t>(i == 0 ? value : (value - previous + u) % u);
        previous = value;
    }
    std::vector<std::uint32_t> freq(u + 1, 0);
    for (std::size_t i = 0; i < diffs.size();) {
        if (diffs[i] == 0) {
            std::size_t run = 1;
            while (i + run < diffs.size() && diffs[i + run] == 0 && run < kMaxZeroRun)
                ++run;
            if (run >= kMinZeroRun) {
                plan.steps.push_back(
                    {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(run - kMinZeroRun)});
                ++freq[u];
                i += run;
                continue;
            }
        }
        plan.steps.push_back({diffs[i], 0});
        ++freq[diffs[i]];
        ++i;
    }
    plan.preLengths = HuffmanLengths(freq, kPreTableBits);
    std::uint64_t bits = 9 + 4 + 4 + 3 * (u + 1);
    int usedSymbols = 0;
    for (int s = 0; s <= u; ++s)
        usedSymbols += freq[s] != 0;
    for (int s = 0; s <= u; ++s) {
        const int codeBits = usedSymbols == 1 ? 1 : plan.preLengths[s];
        bits += std::uint64_t{freq[s]} * (codeBits + (s == u ? 4 : 0));
    }
    plan.bits = bits;
    return plan;
}

} // namespace

void WriteCodeLengths(BitWriter& out, const std::vector<std::uint8_t>& lengths) {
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

    std::vector<BitCode> preCodes;
    if (!AssignCodes(kPreTableBits, best.preLengths, preCodes))
        throw std::logic_error("pre-code does not fit its table");
    out.Put(static_cast<std::uint32_t>(lengths.size() - 1), 9);
    out.Put(best.lo, 4);
    out.Put(best.u, 4);
    for (int s = 0; s <= best.u; ++s)
        out.Put(best.preLengths[s], 3);
    for (const auto& step : best.steps) {
        const BitCode& code = preCodes[step.symbol];
        out.Put(code.bits, code.length);
        if (step.symbol == best.u) out.Put(step.runExtra, 4);
    }
}

} // namespace ace
