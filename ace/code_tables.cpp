#include "ace/code_tables.h"

#include "ace/equal_range_orders.h"
#include "ace/length_sort_avx512.h"
#include "ace/packed_pair_sort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ace {
namespace {

// Each pair travels as one word, length above the symbol, so an exchange moves one value; the
// comparisons look at the length alone, as the pair sort does. This plain form of the sort
// serves counts too large for the quick one below.
using Pair = std::uint32_t;
constexpr unsigned kLengthShift = 16;

void SortPairsPlainly(std::uint8_t* lengths, std::uint16_t* symbols, int n) {
    std::vector<Pair> v(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
        v[i] = Pair{lengths[i]} << kLengthShift | symbols[i];
    SortPackedPairs<Pair, kLengthShift>(v.data(), 0, n);
    for (int i = 0; i <= n; ++i) {
        lengths[i] = static_cast<std::uint8_t>(v[i] >> kLengthShift);
        symbols[i] = static_cast<std::uint16_t>(v[i]);
    }
}

// The same sort, the same exchanges, fewer mispredicted branches. In a partition the scan from
// the left stops at every pair not longer than the pivot and the scan from the right at every
// pair not shorter; until the scans meet, each exchange takes the next stop of each, as the
// pairs between them are untouched. So the stops are read off two bit masks of the range as it
// stands, paired up, and where the scans end follows from the first pair that does not
// exchange. A range of equal lengths takes its order from EqualRangeOrders.
constexpr int kQuickLimit = 512; // pairs
constexpr int kMaskWords = kQuickLimit / 64;

class QuickPairSort {
public:
    QuickPairSort(std::uint8_t* lengths, std::uint16_t* symbols, int n) {
        std::memcpy(keys_, lengths, static_cast<std::size_t>(n) + 1);
        std::memset(keys_ + n + 1, 0, kKeysBehind);
        std::memcpy(symbols_, symbols, (static_cast<std::size_t>(n) + 1) * sizeof symbols_[0]);
        // Once a pair is used, it sorts first, and the order of the unused ones no longer
        // matters.
        zerosFree_ = std::any_of(keys_, keys_ + n + 1, [](std::uint8_t k) { return k != 0; });
        Sort(0, n);
        std::memcpy(lengths, keys_, static_cast<std::size_t>(n) + 1);
        std::memcpy(symbols, symbols_, (static_cast<std::size_t>(n) + 1) * sizeof symbols_[0]);
    }

private:
    void Exchange(int i, int j) {
        std::swap(keys_[i], keys_[j]);
        std::swap(symbols_[i], symbols_[j]);
    }

    // Bit i of notLonger / notShorter: the pair at left + i is not longer / not shorter than p.
    void StopMasks(int left, int count, std::uint8_t p, std::uint64_t* notLonger,
                   std::uint64_t* notShorter) const {
        const int words = (count + 63) / 64;
#if defined(__SSE2__)
        const __m128i pv = _mm_set1_epi8(static_cast<char>(p));
        for (int w = 0; w < words; ++w) {
            std::uint64_t le = 0, ge = 0;
            for (int q = 0; q < 4; ++q) {
                const __m128i x = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(keys_ + left + 64 * w + 16 * q));
                const auto shift = static_cast<unsigned>(16 * q);
                le |= std::uint64_t{static_cast<std::uint16_t>(
                          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(x, pv), x)))}
                      << shift;
                ge |= std::uint64_t{static_cast<std::uint16_t>(
                          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(x, pv), x)))}
                      << shift;
            }
            notLonger[w] = le;
            notShorter[w] = ge;
        }
#else
        for (int w = 0; w < words; ++w) {
            std::uint64_t le = 0, ge = 0;
            for (int i = 0; i < 64; ++i) {
                const std::uint8_t k = keys_[left + 64 * w + i];
                le |= std::uint64_t{k <= p} << i;
                ge |= std::uint64_t{k >= p} << i;
            }
            notLonger[w] = le;
            notShorter[w] = ge;
        }
#endif
        if (const int rest = count & 63) {
            notLonger[words - 1] &= (std::uint64_t{1} << rest) - 1;
            notShorter[words - 1] &= (std::uint64_t{1} << rest) - 1;
        }
    }

    // The sort itself, pair by pair: for short ranges, cheaper than the masks.
    void SortShort(int left, int right) {
        const std::uint8_t p = keys_[right];
        int a = left;
        int b = right;
        do {
            while (keys_[a] > p)
                ++a;
            while (keys_[b] < p)
                --b;
            if (a <= b) {
                Exchange(a, b);
                ++a;
                --b;
            }
        } while (a < b);
        Recurse(left, right, a, b, p);
    }

    // The two parts a partition of [left, right] leaves, as SortPackedPairs sorts them.
    void Recurse(int left, int right, int a, int b, std::uint8_t p) {
        if (left < b) {
            if (left < b - 1)
                Sort(left, b);
            else if (keys_[left] < keys_[b])
                Exchange(left, b);
        }
        // As in SortPackedPairs: behind a zero pivot there are only unused symbols.
        if (a < right && p != 0) {
            if (a < right - 1)
                Sort(a, right);
            else if (keys_[a] < keys_[right])
                Exchange(a, right);
        }
    }

    // A range whose pairs all have the length `length` ends in the order the table gives for
    // its size. Unused symbols get no code; only the first pair's symbol counts when no symbol
    // is used, and then the range starts at 0.
    void OrderEqualRange(int left, int count, std::uint8_t length) {
        if (length == 0 && left > 0) return;
        std::uint16_t before[kLargestEqualRange];
        std::memcpy(before, symbols_ + left, static_cast<std::size_t>(count) * 2);
        const std::uint8_t* order = kEqualOrders.For(count);
        for (int j = 0; j < count; ++j)
            symbols_[left + j] = before[order[j]];
    }

    void Sort(int left, int right) {
        const int count = right - left + 1;
        if (count <= kShortRange) {
            // A short range of equal lengths takes its order from the table too.
            std::uint64_t k;
            std::memcpy(&k, keys_ + left, 8);
            const std::uint64_t differ = (k ^ (keys_[right] * std::uint64_t{0x0101010101010101u})) &
                                         (~std::uint64_t{0} >> (64 - 8 * count));
            if (differ == 0) {
                OrderEqualRange(left, count, keys_[right]);
                return;
            }
            SortShort(left, right);
            return;
        }
        const std::uint8_t p = keys_[right];
        const int words = (count + 63) / 64;
        std::uint64_t notLonger[kMaskWords + 1], notShorterBefore[kMaskWords + 1];
        std::uint64_t* const notShorter = notShorterBefore + 1;
        StopMasks(left, count, p, notLonger, notShorter);

        if (count <= kLargestEqualRange) {
            bool equal = true;
            for (int w = 0; w < words; ++w) {
                const int bits = w == words - 1 && (count & 63) ? count & 63 : 64;
                const std::uint64_t all = ~std::uint64_t{0} >> (64 - bits);
                equal = equal && (notLonger[w] & notShorter[w]) == all;
            }
            if (equal) {
                OrderEqualRange(left, count, p);
                return;
            }
        }

        // Stops from the left in ascending order, from the right in descending order; "none"
        // lies beyond the far end.
        constexpr int kNone = 1 << 20;
        int lastA = -1, lastB = count; // the last pair exchanged (none: lastA stays -1)
        int stopA, stopB;
        if (p == 0) {
            // Every pair stops the scan from the right: its stops are the positions from the
            // right end down.
            notLonger[words] = 1; // a stop behind the range ends the scan from the left
            int aw = 0;
            std::uint64_t aBits = notLonger[0];
            stopB = count - 1;
            // The i-th stop from the left (a zero) pairs with position count - 1 - i. First the
            // stops, up to where the scans meet; then the exchanges.
            std::uint16_t zeroAt[kQuickLimit];
            int pairs = 0;
            for (;;) {
                while (aBits == 0)
                    aBits = notLonger[++aw];
                stopA = aw * 64 + __builtin_ctzll(aBits);
                if (stopA >= stopB) break;
                zeroAt[pairs++] = static_cast<std::uint16_t>(stopA);
                aBits &= aBits - 1;
                --stopB;
            }
            if (pairs > 0) {
                lastA = zeroAt[pairs - 1];
                lastB = count - pairs;
                if (zerosFree_) {
                    // An exchange of two unused pairs changes nothing that matters: only the
                    // used pairs of the right end move, each with its zero.
                    for (int w = lastB / 64; w < words; ++w) {
                        std::uint64_t used = ~notLonger[w];
                        if (w == lastB / 64) used &= ~std::uint64_t{0} << (lastB % 64);
                        if (w == words - 1 && (count & 63))
                            used &= (std::uint64_t{1} << (count & 63)) - 1;
                        for (; used != 0; used &= used - 1) {
                            const int from = w * 64 + __builtin_ctzll(used);
                            Exchange(left + zeroAt[count - 1 - from], left + from);
                        }
                    }
                } else {
                    for (int i = 0; i < pairs; ++i)
                        Exchange(left + zeroAt[i], left + count - 1 - i);
                }
            }
        } else if (words == 1) {
            // Most ranges: both scans in one word.
            std::uint64_t aBits = notLonger[0], bBits = notShorter[0];
            for (;;) {
                stopA = aBits != 0 ? __builtin_ctzll(aBits) : kNone;
                stopB = bBits != 0 ? 63 - __builtin_clzll(bBits) : -kNone;
                if (stopA >= stopB) break;
                Exchange(left + stopA, left + stopB);
                lastA = stopA;
                lastB = stopB;
                aBits &= aBits - 1;
                bBits &= ~(std::uint64_t{1} << stopB);
            }
        } else {
            // A stop from the left behind the range and one from the right before it end the
            // scans without a check of their own.
            notLonger[words] = 1;
            notShorterBefore[0] = std::uint64_t{1} << 63;
            int aw = 0, bw = words - 1;
            std::uint64_t aBits = notLonger[0], bBits = notShorter[bw];
            for (;;) {
                while (aBits == 0)
                    aBits = notLonger[++aw];
                while (bBits == 0)
                    bBits = notShorter[--bw];
                const int bit = 63 - __builtin_clzll(bBits);
                stopA = aw * 64 + __builtin_ctzll(aBits);
                stopB = bw * 64 + bit;
                if (stopA >= stopB) break;
                Exchange(left + stopA, left + stopB);
                lastA = stopA;
                lastB = stopB;
                aBits &= aBits - 1;
                bBits &= ~(std::uint64_t{1} << bit);
            }
        }
        int a, b;
        if (lastA >= 0 && lastB - lastA <= 2) { // after an exchange
            // The scans met right behind the last exchange.
            a = lastA + 1;
            b = lastB - 1;
        } else if (stopA == stopB) {
            // Both stop at a pair of the pivot's length, which is exchanged with itself.
            a = stopA + 1;
            b = stopA - 1;
        } else {
            // Each scan runs on until a stop, at the latest at the other's last exchange.
            a = std::min(stopA, lastB);
            b = std::max(stopB, lastA);
        }
        Recurse(left, right, a + left, b + left, p);
    }

    static constexpr int kShortRange = 8;
    // Room behind the last pair for the 16-byte loads of the masks (what stands there is masked
    // off, but it is set).
    static constexpr std::size_t kKeysBehind = 64;
    alignas(16) std::uint8_t keys_[kQuickLimit + kKeysBehind];
    std::uint16_t symbols_[kQuickLimit];
    bool zerosFree_ = false; // the unused pairs may end in any order
};

} // namespace

namespace {
bool newerInstructions = true;
} // namespace

void SortWithNewerInstructions(bool use) {
    newerInstructions = use;
}

void SortLengthPairs(std::uint8_t* lengths, std::uint16_t* symbols, int n) {
    if (n <= 0) return;
    if (newerInstructions && HaveAvx512LengthSort() && SortLengthPairsAvx512(lengths, symbols, n))
        return;
    if (n >= kQuickLimit) {
        SortPairsPlainly(lengths, symbols, n);
        return;
    }
    QuickPairSort(lengths, symbols, n);
}

bool BuildCompleteTable(const std::uint8_t* lengths, int n, int bits, unsigned entryShift,
                        unsigned extraAbove, std::uint16_t* table, int& depth) {
    return newerInstructions && HaveAvx512LengthSort() &&
           BuildCompleteTableAvx512(lengths, n, bits, EntryLayout{entryShift, extraAbove}, table,
                                    depth);
}

void SortLengths(ExtractorState& state, int n) {
    SortLengthPairs(state.sortLengths.data(), state.sortSymbols.data(), n);
}

bool BuildDecodeTable(ExtractorState& state, int bits, int n, std::uint8_t* lengths,
                      std::uint16_t* table) {
    return LayOutTable(bits, n, lengths, state.sortLengths.data(), state.sortSymbols.data(),
                       [&](const TableSlot& slot) {
                           const std::uint32_t count = std::uint32_t{1}
                                                       << (bits - slot.tableLength);
                           std::fill_n(table + slot.first, count, slot.symbol);
                       });
}

} // namespace ace
