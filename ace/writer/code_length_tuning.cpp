#include "ace/writer/code_length_tuning.h"

#include "ace/writer/code_lengths_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace ace {
namespace {

constexpr int kMinZeroRun = 4;
constexpr int kMaxZeroRun = 19;
constexpr int kRunExtraBits = 4;
constexpr int kUnpricedBits = 7; // a difference the pre-code has no code for yet
// A unit of code space is worth between N and 2N units of 2^-maxLength to a Huffman code of N
// symbols (shortening a symbol uses what lengthening one frees, twice over); in between measured
// best.
constexpr double kSpaceScale = 1.5;
constexpr int kTuningRounds = 2;

// 2^k for 0 <= k <= 15, without a call into the maths library: Repair asks for it per symbol.
double PowerOfTwo(int k) {
    return static_cast<double>(std::uint32_t{1} << k);
}

// What the table costs per difference for one encoding, so that a change to one length can be
// priced by the two differences it touches and the zero stretches around them.
class TablePrices {
public:
    TablePrices(const CodeLengthsEncoding& enc, std::size_t size) : lo_(enc.lo), u_(enc.u) {
        for (int d = 0; d <= u_; ++d)
            price_[d] = enc.preLengths[d] ? enc.preLengths[d] : kUnpricedBits;
        const std::uint32_t run = price_[u_] + kRunExtraBits;
        zeros_.assign(size + 3, 0);
        for (std::size_t k = 1; k < zeros_.size(); ++k) {
            zeros_[k] = zeros_[k - 1] + price_[0];
            for (std::size_t r = kMinZeroRun; r <= kMaxZeroRun && r <= k; ++r)
                zeros_[k] = std::min(zeros_[k], zeros_[k - r] + run);
        }
    }

    // What a zero difference costs on average where runs may carry it.
    double ZeroPrice() const {
        return std::min<double>(price_[0], (price_[u_] + kRunExtraBits) / 8.0);
    }
    double DiffPrice(int from, int to) const {
        const int d = Diff(from, to);
        return d ? price_[d] : ZeroPrice();
    }

    bool Sendable(int length) const { return length == 0 || (length > lo_ && length < lo_ + u_); }

    // The bits of `left` zero differences, the differences from `previous` to `length` and from
    // `length` to `next` (-1: there is no next symbol), then `right` zero differences.
    std::uint32_t Cost(std::size_t left, int previous, int length, int next,
                       std::size_t right) const {
        const int d1 = Diff(previous, length);
        if (next < 0) return d1 ? zeros_[left] + price_[d1] : zeros_[left + 1];
        const int d2 = Diff(length, next);
        if (!d1 && !d2) return zeros_[left + 2 + right];
        if (!d1) return zeros_[left + 1] + price_[d2] + zeros_[right];
        if (!d2) return zeros_[left] + price_[d1] + zeros_[right + 1];
        return zeros_[left] + price_[d1] + price_[d2] + zeros_[right];
    }

private:
    int Diff(int from, int to) const {
        const int a = from ? from - lo_ : 0, b = to ? to - lo_ : 0;
        return (b - a + u_) % u_;
    }

    int lo_, u_;
    std::array<std::uint32_t, 16> price_{};
    std::vector<std::uint32_t> zeros_;
};

// zerosBefore[i]: zero differences (equal neighbours) ending just before symbol i;
// zerosFrom[i]: zero differences starting at symbol i.
void CountZeros(const std::vector<std::uint8_t>& lengths, std::vector<std::uint32_t>& zerosBefore,
                std::vector<std::uint32_t>& zerosFrom) {
    const std::size_t size = lengths.size();
    zerosBefore.assign(size + 1, 0);
    zerosFrom.assign(size + 1, 0);
    for (std::size_t i = 1; i <= size; ++i) {
        const bool zero = lengths[i - 1] == (i >= 2 ? lengths[i - 2] : 0);
        zerosBefore[i] = zero ? zerosBefore[i - 1] + 1 : 0;
    }
    for (std::size_t i = size; i-- > 0;) {
        const bool zero = lengths[i] == (i ? lengths[i - 1] : 0);
        zerosFrom[i] = zero ? zerosFrom[i + 1] + 1 : 0;
    }
}

// The lengths that cost least under fixed prices, all at once: a shortest path over the symbols
// whose states are the lengths, code space priced at `spacePrice` bits per unit of 2^-maxLength.
std::vector<std::uint8_t> CheapestPath(const std::vector<std::uint32_t>& freq, std::size_t size,
                                       int maxLength, const TablePrices& prices,
                                       double spacePrice) {
    constexpr int kStates = 16;
    std::array<double, kStates> unitCost{};
    for (int l = 1; l <= maxLength; ++l)
        unitCost[l] = spacePrice * PowerOfTwo(maxLength - l);
    constexpr double kNever = 1e300;
    std::array<std::array<double, kStates>, kStates> step{};
    for (int a = 0; a <= maxLength; ++a)
        for (int b = 0; b <= maxLength; ++b)
            step[a][b] = prices.Sendable(a) && prices.Sendable(b) ? prices.DiffPrice(a, b) : kNever;
    // The states: the lengths the encoding can send, in ascending order.
    std::array<int, kStates> states{};
    int stateCount = 0;
    for (int l = 0; l <= maxLength; ++l)
        if (prices.Sendable(l)) states[stateCount++] = l;
    // The search runs over state indexes; `cost` and the step prices are laid out by them, the
    // steps into a state side by side, so that the inner loop reads memory in order.
    std::array<std::array<double, kStates>, kStates> into{}; // into[to][from]
    for (int t = 0; t < stateCount; ++t)
        for (int f = 0; f < stateCount; ++f)
            into[t][f] = step[states[f]][states[t]];
    std::vector<std::array<std::uint8_t, kStates>> from(size);
    std::array<double, kStates> cost, next;
    cost.fill(kNever);
    cost[0] = 0; // the symbol before the first counts as unused (state 0: length 0)
    for (std::size_t i = 0; i < size; ++i) {
        next.fill(kNever);
        for (int sl = freq[i] && states[0] == 0 ? 1 : 0; sl < stateCount; ++sl) {
            const int l = states[sl];
            const std::array<double, kStates>& steps = into[sl];
            double best = kNever;
            int bestFrom = 0;
            for (int sp = 0; sp < stateCount; ++sp) {
                const double c = cost[sp] + steps[sp];
                if (c < best) {
                    best = c;
                    bestFrom = sp;
                }
            }
            next[sl] = best + double(freq[i]) * l + unitCost[l];
            from[i][l] = static_cast<std::uint8_t>(states[bestFrom]);
        }
        cost = next;
    }
    std::vector<std::uint8_t> lengths(size);
    int state =
        states[std::min_element(cost.begin() + 1, cost.begin() + stateCount) - cost.begin()];
    for (std::size_t i = size; i-- > 0;) {
        lengths[i] = static_cast<std::uint8_t>(state);
        state = from[i][state];
    }
    return lengths;
}

// CountZeros after lengths[i] changed: only the differences at i and i+1 did, so the counts
// change from there on until they meet their old values.
void UpdateZeros(const std::vector<std::uint8_t>& lengths, std::size_t i,
                 std::vector<std::uint32_t>& zerosBefore, std::vector<std::uint32_t>& zerosFrom) {
    const std::size_t size = lengths.size();
    for (std::size_t j = i + 1; j <= size; ++j) {
        const bool zero = lengths[j - 1] == (j >= 2 ? lengths[j - 2] : 0);
        const std::uint32_t value = zero ? zerosBefore[j - 1] + 1 : 0;
        if (j > i + 2 && value == zerosBefore[j]) break;
        zerosBefore[j] = value;
    }
    for (std::size_t j = std::min(i + 1, size - 1) + 1; j-- > 0;) {
        const bool zero = lengths[j] == (j ? lengths[j - 1] : 0);
        const std::uint32_t value = zero ? zerosFrom[j + 1] + 1 : 0;
        if (j < i && value == zerosFrom[j]) break;
        zerosFrom[j] = value;
    }
}

// One pass of single-symbol changes under fixed prices, each kept when it lowers the estimate;
// code space is priced at `spacePrice` bits per unit of 2^-maxLength, so a change may over-fill
// the code for Repair to settle.
void ImproveOnce(const std::vector<std::uint32_t>& freq, std::vector<std::uint8_t>& lengths,
                 int maxLength, const TablePrices& prices, double spacePrice) {
    const std::size_t size = lengths.size();
    std::vector<std::uint32_t> zerosBefore, zerosFrom;
    CountZeros(lengths, zerosBefore, zerosFrom);
    std::array<double, 16> units{};
    for (int l = 1; l <= maxLength; ++l)
        units[l] = spacePrice * PowerOfTwo(maxLength - l);
    for (std::size_t i = 0; i < size; ++i) {
        const int old = lengths[i];
        const int previous = i > 0 ? lengths[i - 1] : 0;
        const int next = i + 1 < size ? lengths[i + 1] : -1;
        const std::size_t left = zerosBefore[i], right = i + 2 <= size ? zerosFrom[i + 2] : 0;
        const std::array<int, 5> candidates = {i > 0 ? previous : -1, next, old - 1, old + 1,
                                               freq[i] ? -1 : 0};
        const double before = prices.Cost(left, previous, old, next, right) + units[old];
        double bestGain = 0;
        int bestLength = old;
        for (int length : candidates) {
            if (length < 0 || length == old || length > maxLength) continue;
            if (freq[i] && length == 0) continue;
            if (!prices.Sendable(length)) continue;
            const double gain = before - prices.Cost(left, previous, length, next, right) -
                                units[length] - double(freq[i]) * (length - old);
            if (gain > bestGain + 1e-9) {
                bestGain = gain;
                bestLength = length;
            }
        }
        if (bestLength != old) {
            lengths[i] = static_cast<std::uint8_t>(bestLength);
            UpdateZeros(lengths, i, zerosBefore, zerosFrom);
        }
    }
}

std::int64_t FreeSpace(const std::vector<std::uint8_t>& lengths, int maxLength) {
    std::int64_t space = std::int64_t{1} << maxLength;
    for (auto l : lengths)
        if (l) space -= std::int64_t{1} << (maxLength - l);
    return space;
}

// Brings Kraft's sum back to at most 1 by lengthening (or dropping unused) symbols where that
// costs fewest bits per unit of space freed, then spends space left over on the symbols that
// gain most per unit by getting shorter.
void Repair(const std::vector<std::uint32_t>& freq, std::vector<std::uint8_t>& lengths,
            int maxLength) {
    std::int64_t space = FreeSpace(lengths, maxLength);
    while (space < 0) {
        std::size_t best = lengths.size();
        double bestRatio = 0;
        for (std::size_t s = 0; s < lengths.size(); ++s) {
            const int l = lengths[s];
            if (!l || (freq[s] && l >= maxLength)) continue;
            const double freed =
                freq[s] ? PowerOfTwo(maxLength - l - 1) : PowerOfTwo(maxLength - l);
            const double ratio = double(freq[s]) / freed;
            if (best == lengths.size() || ratio < bestRatio) {
                best = s;
                bestRatio = ratio;
            }
        }
        if (best == lengths.size()) throw std::logic_error("code lengths cannot be repaired");
        const int l = lengths[best];
        if (freq[best]) {
            lengths[best] = static_cast<std::uint8_t>(l + 1);
            space += std::int64_t{1} << (maxLength - l - 1);
        } else {
            lengths[best] = 0;
            space += std::int64_t{1} << (maxLength - l);
        }
    }
    for (;;) {
        std::size_t best = lengths.size();
        double bestRatio = 0;
        for (std::size_t s = 0; s < lengths.size(); ++s) {
            const int l = lengths[s];
            if (!freq[s] || l <= 1 || (std::int64_t{1} << (maxLength - l)) > space) continue;
            const double ratio = double(freq[s]) / PowerOfTwo(maxLength - l);
            if (ratio > bestRatio) {
                best = s;
                bestRatio = ratio;
            }
        }
        if (best == lengths.size()) return;
        space -= std::int64_t{1} << (maxLength - lengths[best]);
        --lengths[best];
    }
}

std::uint64_t SymbolBits(const std::vector<std::uint32_t>& freq,
                         const std::vector<std::uint8_t>& lengths) {
    std::uint64_t bits = 0;
    for (std::size_t s = 0; s < lengths.size(); ++s)
        bits += std::uint64_t{freq[s]} * lengths[s];
    return bits;
}

} // namespace

std::uint64_t TotalCodeBits(const std::vector<std::uint32_t>& frequencies,
                            const std::vector<std::uint8_t>& lengths) {
    return CodeLengthsBits(lengths) + SymbolBits(frequencies, lengths);
}

std::vector<std::uint8_t> TuneCodeLengths(const std::vector<std::uint32_t>& frequencies,
                                          std::vector<std::uint8_t> lengths, int maxLength) {
    if (lengths.size() > frequencies.size() || maxLength < 1 || maxLength > 15)
        throw std::invalid_argument("bad code lengths to tune");
    int used = 0;
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        if (lengths[s] > maxLength || (frequencies[s] && !lengths[s]))
            throw std::invalid_argument("bad code lengths to tune");
        used += frequencies[s] != 0;
    }
    if (FreeSpace(lengths, maxLength) < 0)
        throw std::invalid_argument("over-full code lengths to tune");
    // A code of fewer than two symbols has its own rules in the decoder; leave it alone.
    if (used < 2) return lengths;

    std::uint64_t symbolCount = 0;
    for (auto f : frequencies)
        symbolCount += f;
    const double spacePrice = kSpaceScale * double(symbolCount) / std::ldexp(1.0, maxLength);

    // Each round prices the table by the encoding of the round before, finds the lengths that
    // cost least under those prices, settles the code space and keeps what truly costs less.
    // (A third round, and further passes of single changes, gained a few bytes in a megabyte
    // and cost more time than the bytes were worth.)
    CodeLengthsEncoding enc = ChooseCodeLengthsEncoding(lengths);
    std::uint64_t bestBits = enc.bits + SymbolBits(frequencies, lengths);
    std::vector<std::uint8_t> current = lengths;
    for (int round = 0; round < kTuningRounds; ++round) {
        const TablePrices prices(enc, current.size());
        std::vector<std::uint8_t> trial =
            CheapestPath(frequencies, current.size(), maxLength, prices, spacePrice);
        ImproveOnce(frequencies, trial, maxLength, prices, spacePrice);
        Repair(frequencies, trial, maxLength);
        if (trial == current) break;
        enc = ChooseCodeLengthsEncoding(trial);
        const std::uint64_t bits = enc.bits + SymbolBits(frequencies, trial);
        if (bits < bestBits) {
            bestBits = bits;
            lengths = trial;
        }
        current = std::move(trial);
    }
    return lengths;
}

} // namespace ace
