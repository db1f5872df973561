#include "ace/length_sort_avx512.h"

#include "ace/equal_range_orders.h"
#include "ace/packed_pair_sort.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && __has_include(<sys/platform/x86.h>)
#include <immintrin.h>
#include <sys/platform/x86.h>
// The compiler's own intrinsics start some results from an undefined register and warn of it.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define KV_AVX512_LENGTH_SORT 1
#endif

namespace ace {

#if KV_AVX512_LENGTH_SORT

namespace {

#define KV_AVX512_SORT                                                                             \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi,bmi2,popcnt,lzcnt")))

// A pair travels as one 16-bit word: its length above the position it started at. The
// comparisons with a pivot of length p look at the length alone: a word above p's words is a
// longer pair, one below them a shorter one.
constexpr unsigned kLengthShift = 9;
constexpr int kLimit = 1 << kLengthShift; // pairs
constexpr std::uint16_t kPositionBits = kLimit - 1;
constexpr int kLanes = 32;

constexpr auto kIota = [] {
    std::array<std::uint16_t, kLanes> lanes{};
    for (int i = 0; i < kLanes; ++i)
        lanes[i] = static_cast<std::uint16_t>(i);
    return lanes;
}();

// The orders of EqualRangeOrders for up to a register of pairs, as lane numbers.
constexpr auto kLaneOrders = [] {
    std::array<std::array<std::uint16_t, kLanes>, kLanes + 1> rows{};
    for (int k = 2; k <= kLanes; ++k)
        for (int j = 0; j < k; ++j)
            rows[k][j] = kEqualOrders.For(k)[j];
    return rows;
}();

// Bits 0..count-1, for 0 <= count <= 32 (and none below 0, all above 32).
inline std::uint32_t LowBits(int count) {
    if (count <= 0) return 0;
    if (count >= kLanes) return ~std::uint32_t{0};
    return (std::uint32_t{1} << count) - 1;
}

KV_AVX512_SORT inline int SelectBit(std::uint32_t mask, int i) {
    return static_cast<int>(_tzcnt_u64(_pdep_u64(std::uint64_t{1} << i, mask)));
}

// The set bits of masks[] (32 positions each, `words` of them) below position x.
KV_AVX512_SORT inline int CountBelow(const std::uint32_t* masks, int words, int x) {
    int count = 0;
    int w = 0;
    for (; w < x / kLanes; ++w)
        count += static_cast<int>(_mm_popcnt_u32(masks[w]));
    if (w < words) count += static_cast<int>(_mm_popcnt_u32(masks[w] & LowBits(x - kLanes * w)));
    return count;
}

// The position of set bit i (from 0) of masks[], which has more than i of them.
KV_AVX512_SORT inline int Select(const std::uint32_t* masks, int i) {
    for (int w = 0;; ++w) {
        const int here = static_cast<int>(_mm_popcnt_u32(masks[w]));
        if (i < here) return kLanes * w + SelectBit(masks[w], i);
        i -= here;
    }
}

// Where the exchanges of a partition end. In a partition of a range by the length p of its last
// pair, the scan from the left stops at every pair not longer than p (the L stops, ascending) and
// the one from the right at every pair not shorter (the R stops, descending); until the scans
// meet, exchange k takes the k-th stop of each, the pairs between them being untouched. So the
// exchanges are those k with L_k < R_k: k of them, where k is the largest count of L stops below
// a point that has as many R stops at or above it. With A(x) the L stops below x and B(x) the R
// stops from x on, that point is the first x at which A(x) >= B(x), `meet`, or the one before it.
// Every pair stops one scan at least and a pair of the pivot's length both, so A(x) - B(x) grows
// by one for each pair below x and one more for each of the pivot's length: `meet` is where the
// pairs below x, those of the pivot's length counted twice, first reach the count of R stops.
struct Exchanges {
    int count;
    int lastA, lastB; // the last pair exchanged from each side (the range's ends when none)
    int stopA, stopB; // where each scan stops next (far beyond the range when nowhere)
};

// The scan ends of a partition from its exchanges, as the pair-by-pair sort leaves them.
inline void ScanEnds(const Exchanges& x, int& a, int& b) {
    if (x.count > 0 && x.lastB - x.lastA <= 2) {
        // The scans met right behind the last exchange.
        a = x.lastA + 1;
        b = x.lastB - 1;
    } else if (x.stopA == x.stopB) {
        // Both stop at a pair of the pivot's length, which is exchanged with itself.
        a = x.stopA + 1;
        b = x.stopA - 1;
    } else {
        // Each scan runs on until a stop, at the latest at the other's last exchange.
        a = std::min(x.stopA, x.lastB);
        b = std::max(x.stopB, x.lastA);
    }
}

constexpr int kNowhere = 1 << 20;

class WideSort {
public:
    // Puts each two pairs that start at a bit of `starts` in order: exchanged when the first is
    // shorter.
    [[gnu::always_inline]] KV_AVX512_SORT static inline __m512i OrderPairs(__m512i v,
                                                                           std::uint32_t starts) {
        const __m512i iota = _mm512_loadu_si512(kIota.data());
        const __m512i next = _mm512_add_epi16(iota, _mm512_set1_epi16(1));
        const __m512i after = _mm512_permutexvar_epi16(next, v);
        const std::uint32_t swap = _mm512_mask_cmplt_epu16_mask(
            starts, _mm512_srli_epi16(v, kLengthShift), _mm512_srli_epi16(after, kLengthShift));
        if (swap == 0) return v;
        __m512i to = _mm512_mask_mov_epi16(iota, swap, next);
        to = _mm512_mask_mov_epi16(to, swap << 1, _mm512_sub_epi16(iota, _mm512_set1_epi16(1)));
        return _mm512_permutexvar_epi16(to, v);
    }

    // Sorts the `count` (3 to 32) pairs at `at`, which stand from position `base` of the whole
    // sort on, in one register.
    KV_AVX512_SORT static void SortLanes(std::uint16_t* at, int count, int base) {
        __m512i v = _mm512_maskz_loadu_epi16(LowBits(count), at);
        const int first = 0;
        const int last = count - 1;
        const __m512i iota = _mm512_loadu_si512(kIota.data());
        const __m512i positionBits = _mm512_set1_epi16(static_cast<short>(kPositionBits));
        // The ranges still to sort, last in first out (see SortRanges); ranges of two pairs that
        // come from a partition (not the whole range) are put in order by one comparison.
        struct Span {
            std::int8_t left, right;
        } pending[kLanes];
        // The range being sorted stays in registers; the left part of a partition, which comes
        // next whenever there is one, goes straight there rather than through `pending`.
        int top = 0;
        int l = first;
        int r = last;
        auto next = [&] {
            if (top == 0) return false;
            --top;
            l = pending[top].left;
            r = pending[top].right;
            return true;
        };
        for (;;) {
            std::uint32_t pairs = 0;
            int laterPair = -1;
            if (r == l + 1) {
                v = OrderPairs(v, std::uint32_t{1} << l);
                if (!next()) break;
                continue;
            }
            const std::uint32_t range = LowBits(r - l + 1) << l;
            const __m512i pivot =
                _mm512_permutexvar_epi16(_mm512_set1_epi16(static_cast<short>(r)), v);
            const bool zeroPivot = static_cast<std::uint16_t>(_mm512_cvtsi512_si32(pivot)) < kLimit;
            const std::uint32_t notLonger =
                _mm512_mask_cmple_epu16_mask(range, v, _mm512_or_si512(pivot, positionBits));
            const std::uint32_t notShorter =
                _mm512_mask_cmpge_epu16_mask(range, v, _mm512_andnot_si512(positionBits, pivot));
            const std::uint32_t equal = notLonger & notShorter;
            if (equal == range) {
                // Unused pairs after the first get no code: their order does not matter.
                if (!zeroPivot || base + l == 0) {
                    const __m512i order = _mm512_add_epi16(
                        _mm512_maskz_expandloadu_epi16(range, kLaneOrders[r - l + 1].data()),
                        _mm512_set1_epi16(static_cast<short>(l)));
                    v = _mm512_mask_permutexvar_epi16(v, range, order, v);
                }
                if (!next()) break;
                continue;
            }

            Exchanges x;
            const int stopsB = static_cast<int>(_mm_popcnt_u32(notShorter));
            const std::uint64_t weights = _pdep_u64(equal >> l, 0xAAAAAAAAAAAAAAAAu) |
                                          _pdep_u64(range >> l, 0x5555555555555555u);
            const int reached =
                static_cast<int>(_tzcnt_u64(_pdep_u64(std::uint64_t{1} << (stopsB - 1), weights)));
            const int meet = l + (reached >> 1) + 1;
            x.count = std::max(static_cast<int>(_mm_popcnt_u32(notLonger & LowBits(meet - 1))),
                               static_cast<int>(_mm_popcnt_u32(notShorter & ~LowBits(meet))));
            const int k = x.count;
            x.stopA = k < kLanes ? SelectBit(notLonger, k) : 64;
            if (x.stopA >= kLanes) x.stopA = kNowhere;
            x.stopB = stopsB - k - 1 >= 0 ? SelectBit(notShorter, stopsB - k - 1) : -kNowhere;
            x.lastA = l - 1;
            x.lastB = r + 1;
            if (k > 0) {
                x.lastA = SelectBit(notLonger, k - 1);
                x.lastB = SelectBit(notShorter, stopsB - k);
                // Stop i from the left takes the value of stop i from the right and the other
                // way round. The exchanged stops from the left all lie below those from the
                // right, so in ascending order they are the first k of the 2k, and the exchanges
                // turn the whole list around.
                const std::uint32_t exchanged =
                    (notLonger & LowBits(x.lastA + 1)) | (notShorter & ~LowBits(x.lastB));
                const __m512i turn =
                    _mm512_sub_epi16(_mm512_set1_epi16(static_cast<short>(2 * k - 1)), iota);
                v = _mm512_mask_expand_epi16(
                    v, exchanged,
                    _mm512_permutexvar_epi16(turn, _mm512_maskz_compress_epi16(exchanged, v)));
            }
            int a, b;
            ScanEnds(x, a, b);

            // The two parts, as the pair-by-pair sort takes them: the left one first, as the
            // parts share a pair when the scans end at the same one. A part of two pairs is put in
            // order by one comparison (equal ones keep their order); it is done at once unless a
            // part still to be sorted comes before it.
            const bool leftPart = l < b;
            const bool rightPart = a < r && !zeroPivot; // behind a zero pivot: only unused pairs
            const bool leftWaits = leftPart && l < b - 1;
            if (rightPart) {
                if (a < r - 1 || (leftWaits && a <= b))
                    pending[top++] = {static_cast<std::int8_t>(a), static_cast<std::int8_t>(r)};
                else if (a > b || !leftPart)
                    pairs |= std::uint32_t{1} << a;
                else
                    laterPair = a; // after the left part's pair
            }
            if (!leftWaits && leftPart) pairs |= std::uint32_t{1} << l;
            if (pairs != 0) v = OrderPairs(v, pairs);
            if (laterPair >= 0) v = OrderPairs(v, std::uint32_t{1} << laterPair);
            if (leftWaits)
                r = b;
            else if (!next())
                break;
        }
        _mm512_mask_storeu_epi16(at, LowBits(count), v);
    }

    // Sorts positions 0..n (0 < n < kLimit) of lengths/symbols; false for a length of 128 or more.
    KV_AVX512_SORT bool Sort(std::uint8_t* lengths, std::uint16_t* symbols, int n) {
        const int count = n + 1;
        const int vectors = (count + kLanes - 1) / kLanes;
        const __m512i iota = _mm512_loadu_si512(kIota.data());
        __m512i lengthsSeen = _mm512_setzero_si512();
        std::uint32_t symbolsElsewhere = 0;
        for (int j = 0; j < vectors; ++j) {
            const std::uint32_t m = LowBits(count - kLanes * j);
            const __m512i length =
                _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(m, lengths + kLanes * j));
            lengthsSeen = _mm512_or_si512(lengthsSeen, length);
            const __m512i position =
                _mm512_add_epi16(iota, _mm512_set1_epi16(static_cast<short>(kLanes * j)));
            symbolsElsewhere |= _mm512_mask_cmpneq_epu16_mask(
                m, _mm512_maskz_loadu_epi16(m, symbols + kLanes * j), position);
            _mm512_store_si512(words_ + kLanes * j,
                               _mm512_or_si512(_mm512_slli_epi16(length, kLengthShift), position));
        }
        if (_mm512_cmpge_epu16_mask(lengthsSeen, _mm512_set1_epi16(128)) != 0) return false;

        SortWords(n);

        std::uint16_t symbolsBefore[kLimit];
        if (symbolsElsewhere != 0)
            std::memcpy(symbolsBefore, symbols, static_cast<std::size_t>(count) * 2);
        for (int j = 0; j < vectors; ++j) {
            const std::uint32_t m = LowBits(count - kLanes * j);
            const __m512i w = _mm512_load_si512(words_ + kLanes * j);
            _mm256_mask_storeu_epi8(lengths + kLanes * j, m,
                                    _mm512_cvtepi16_epi8(_mm512_srli_epi16(w, kLengthShift)));
            const __m512i from =
                _mm512_and_si512(w, _mm512_set1_epi16(static_cast<short>(kPositionBits)));
            if (symbolsElsewhere == 0) {
                _mm512_mask_storeu_epi16(symbols + kLanes * j, m, from);
            } else {
                alignas(64) std::uint16_t at[kLanes];
                _mm512_store_si512(at, from);
                for (int i = 0; i < kLanes && kLanes * j + i < count; ++i)
                    symbols[kLanes * j + i] = symbolsBefore[at[i]];
            }
        }
        return true;
    }

    // See BuildCompleteTableAvx512.
    KV_AVX512_SORT bool BuildCompleteTable(const std::uint8_t* lengths, int n, int bits,
                                           EntryLayout layout, std::uint16_t* table,
                                           int& depthOut) {
        const int count = n + 1;
        // The count of each length, 64 lengths a step; the longest and the sum of the shares of
        // the table the codes take tell a complete code.
        int ofLength[16] = {};
        __m512i longest = _mm512_setzero_si512();
        for (int j = 0; 64 * j < count; ++j) {
            const int left = count - 64 * j;
            const std::uint64_t m = left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
            const __m512i x = _mm512_maskz_loadu_epi8(m, lengths + 64 * j);
            longest = _mm512_max_epu8(longest, x);
            for (int length = 1; length <= bits; ++length)
                ofLength[length] += static_cast<int>(_mm_popcnt_u64(
                    _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(static_cast<char>(length)))));
        }
        if (_mm512_cmpgt_epu8_mask(longest, _mm512_set1_epi8(static_cast<char>(bits))) != 0)
            return false;
        std::uint32_t share = 0;
        int used = 0, depth = 0;
        for (int length = 1; length <= bits; ++length) {
            share += static_cast<std::uint32_t>(ofLength[length]) << (bits - length);
            used += ofLength[length];
            depth = ofLength[length] != 0 ? length : depth;
        }
        if (share != std::uint32_t{1} << bits) return false;

        const int vectors = (count + kLanes - 1) / kLanes;
        const __m512i iota = _mm512_loadu_si512(kIota.data());
        for (int j = 0; j < vectors; ++j) {
            const __m512i length = _mm512_cvtepu8_epi16(
                _mm256_maskz_loadu_epi8(LowBits(count - kLanes * j), lengths + kLanes * j));
            const __m512i position =
                _mm512_add_epi16(iota, _mm512_set1_epi16(static_cast<short>(kLanes * j)));
            _mm512_store_si512(words_ + kLanes * j,
                               _mm512_or_si512(_mm512_slli_epi16(length, kLengthShift), position));
        }
        SortWords(n);

        // The entries of the used pairs, then turned round: shortest codes first. Up to a
        // register of them stay in the register; more go through memory.
        const __m512i positionBits = _mm512_set1_epi16(static_cast<short>(kPositionBits));
        auto entries = [&](__m512i w) KV_AVX512_SORT {
            const __m512i symbol = _mm512_and_si512(w, positionBits);
            const __m512i extra =
                _mm512_subs_epu16(symbol, _mm512_set1_epi16(static_cast<short>(layout.extraAbove)));
            return _mm512_add_epi16(
                _mm512_add_epi16(_mm512_sll_epi16(symbol, _mm_cvtsi32_si128(layout.shift)), extra),
                _mm512_srli_epi16(w, kLengthShift));
        };
        if (used <= kLanes) {
            const __m512i turned = _mm512_permutexvar_epi16(
                _mm512_sub_epi16(_mm512_set1_epi16(static_cast<short>(used - 1)), iota),
                entries(_mm512_load_si512(words_)));
            FillTable(table, ofLength, depth, [&](int first, __m512i from) KV_AVX512_SORT {
                return _mm512_permutexvar_epi16(
                    _mm512_add_epi16(from, _mm512_set1_epi16(static_cast<short>(first))), turned);
            });
        } else {
            for (int o = 0; kLanes * o < used; ++o)
                _mm512_storeu_si512(valuesA_ + kLanes + kLanes * o,
                                    entries(_mm512_load_si512(words_ + kLanes * o)));
            const __m512i turn = _mm512_sub_epi16(_mm512_set1_epi16(kLanes - 1), iota);
            for (int o = 0; kLanes * o < used; ++o)
                _mm512_storeu_si512(
                    turnedA_ + kLanes * o,
                    _mm512_permutexvar_epi16(
                        turn, _mm512_loadu_si512(valuesA_ + kLanes + used - kLanes * (o + 1))));
            FillTable(table, ofLength, depth, [&](int first, __m512i from) KV_AVX512_SORT {
                return _mm512_permutexvar_epi16(from, _mm512_loadu_si512(turnedA_ + first));
            });
        }
        depthOut = depth;
        return true;
    }

private:
    // The codes of each length in turn, each taking 2^(depth - length) entries of `table`: a
    // register or more each from 32 entries up, else the entries of a register at once.
    // `entriesFrom(first, from)` gives lane i the entry of turned position first + from[i].
    template <typename EntriesFrom>
    [[gnu::always_inline]] KV_AVX512_SORT static inline void
    FillTable(std::uint16_t* table, const int* ofLength, int depth, EntriesFrom&& entriesFrom) {
        const __m512i iota = _mm512_loadu_si512(kIota.data());
        int j = 0;
        std::uint32_t start = 0;
        for (int length = 1; length <= depth; ++length) {
            const int codes = ofLength[length];
            const int spread = depth - length;
            if (spread >= 5) {
                for (int q = 0; q < codes; ++q) {
                    const __m512i entry = entriesFrom(j + q, _mm512_setzero_si512());
                    std::uint16_t* const at =
                        table + start + (static_cast<std::uint32_t>(q) << spread);
                    for (int i = 0; i < (1 << spread); i += kLanes)
                        _mm512_storeu_si512(at + i, entry);
                }
            } else {
                const __m512i from = _mm512_srl_epi16(iota, _mm_cvtsi32_si128(spread));
                const int entries = codes << spread;
                for (int o = 0; kLanes * o < entries; ++o)
                    _mm512_mask_storeu_epi16(table + start + kLanes * o,
                                             LowBits(entries - kLanes * o),
                                             entriesFrom(j + ((kLanes * o) >> spread), from));
            }
            j += codes;
            start += static_cast<std::uint32_t>(codes) << spread;
        }
    }

    // Sorts words_[0..n] (n > 0).
    KV_AVX512_SORT void SortWords(int n) {
        const int count = n + 1;
        if (count == 2) {
            // Partitioned, two pairs change places unless the first is longer.
            if (words_[0] >> kLengthShift <= words_[1] >> kLengthShift)
                std::swap(words_[0], words_[1]);
        } else if (count <= kPlainLimit) {
            SortPlainly(0, n);
        } else if (count <= kLanes) {
            SortLanes(words_, count, 0);
        } else {
            SortRanges(n);
        }
    }

    // The sort as the format gives it, pair by pair: for a few pairs (a pre-code's), quicker than
    // the masks and permutations of SortLanes.
    static constexpr int kPlainLimit = 16;
    void SortPlainly(int left, int right) {
        SortPackedPairs<std::uint16_t, kLengthShift>(words_, left, right);
    }

    // Ranges of more than a register, partitioned in memory; shorter ones go to SortLanes.
    struct Span {
        std::int16_t left, right;
    };

    // The ranges wait in `pending` and are taken last in, first out: so in the order of the
    // pair-by-pair sort, whose parts may share a pair.
    KV_AVX512_SORT void SortRanges(int n) {
        Span pending[kLimit];
        int top = 0;
        pending[top++] = {0, static_cast<std::int16_t>(n)};
        while (top > 0) {
            const int left = pending[top - 1].left;
            const int right = pending[top - 1].right;
            --top;
            const int count = right - left + 1;
            if (count == 2) {
                if ((words_[left] >> kLengthShift) < (words_[right] >> kLengthShift))
                    std::swap(words_[left], words_[right]);
                continue;
            }
            if (count <= kLanes) {
                SortLanes(words_ + left, count, left);
                continue;
            }
            int a, b;
            const std::uint16_t p = words_[right];
            if (!Partition(left, right, a, b)) continue;
            if (a < right && p >= kLimit)
                pending[top++] = {static_cast<std::int16_t>(a), static_cast<std::int16_t>(right)};
            if (left < b)
                pending[top++] = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(b)};
        }
    }

    // One partition of [left, right] (more than a register of pairs); false when the range was
    // one of equal lengths, which is then in its final order.
    KV_AVX512_SORT bool Partition(int left, int right, int& a, int& b) {
        const int count = right - left + 1;
        const int vectors = (count + kLanes - 1) / kLanes;
        const std::uint16_t p = words_[right];
        const __m512i above = _mm512_set1_epi16(static_cast<short>(p | kPositionBits));
        const __m512i below = _mm512_set1_epi16(static_cast<short>(p & ~kPositionBits));
        __m512i v[kLimit / kLanes];
        std::uint32_t notLonger[kLimit / kLanes], notShorter[kLimit / kLanes];
        bool allEqual = true;
        int stopsA = 0, stopsB = 0;
        for (int j = 0; j < vectors; ++j) {
            const std::uint32_t m = LowBits(count - kLanes * j);
            v[j] = _mm512_maskz_loadu_epi16(m, words_ + left + kLanes * j);
            notLonger[j] = _mm512_mask_cmple_epu16_mask(m, v[j], above);
            notShorter[j] = _mm512_mask_cmpge_epu16_mask(m, v[j], below);
            allEqual = allEqual && (notLonger[j] & notShorter[j]) == m;
            stopsA += static_cast<int>(_mm_popcnt_u32(notLonger[j]));
            stopsB += static_cast<int>(_mm_popcnt_u32(notShorter[j]));
        }
        if (allEqual && count <= kLargestEqualRange) {
            if (p < kLimit && left > 0) return false; // unused pairs: no order to keep
            std::uint16_t before[kLargestEqualRange];
            std::memcpy(before, words_ + left, static_cast<std::size_t>(count) * 2);
            const std::uint8_t* order = kEqualOrders.For(count);
            for (int i = 0; i < count; ++i)
                words_[left + i] = before[order[i]];
            return false;
        }

        // See Exchanges: the word in which the pairs below, those of the pivot's length counted
        // twice, reach the count of R stops, then the pair within it.
        int j = 0, weight = 0;
        for (;; ++j) {
            const std::uint32_t m = LowBits(count - kLanes * j);
            const int here =
                static_cast<int>(_mm_popcnt_u32(m) + _mm_popcnt_u32(notLonger[j] & notShorter[j]));
            if (weight + here >= stopsB) break;
            weight += here;
        }
        const std::uint64_t weights = _pdep_u64(notLonger[j] & notShorter[j], 0xAAAAAAAAAAAAAAAAu) |
                                      _pdep_u64(LowBits(count - kLanes * j), 0x5555555555555555u);
        const int reached = static_cast<int>(
            _tzcnt_u64(_pdep_u64(std::uint64_t{1} << (stopsB - weight - 1), weights)));
        const int meet = kLanes * j + (reached >> 1) + 1;
        Exchanges x;
        const int k = std::max(CountBelow(notLonger, vectors, meet - 1),
                               stopsB - CountBelow(notShorter, vectors, meet));
        x.count = k;
        x.stopA = k < stopsA ? Select(notLonger, k) : kNowhere;
        x.stopB = stopsB - k - 1 >= 0 ? Select(notShorter, stopsB - k - 1) : -kNowhere;
        x.lastA = -1;
        x.lastB = count;
        if (k > 0) {
            x.lastA = Select(notLonger, k - 1);
            x.lastB = Select(notShorter, stopsB - k);
            const int lastWordA = x.lastA / kLanes;
            const int firstWordB = x.lastB / kLanes;
            if (k <= kLanes) {
                // The values in two registers: gathered in ascending order, turned round, and
                // each register's share moved down to the first lanes where it is put in place.
                const __m512i iota = _mm512_loadu_si512(kIota.data());
                __m512i valuesA = _mm512_setzero_si512(), valuesB = _mm512_setzero_si512();
                int gatheredA = 0, gatheredB = 0;
                for (int w = 0; w <= lastWordA; ++w) {
                    const std::uint32_t fromA = notLonger[w] & LowBits(x.lastA + 1 - kLanes * w);
                    valuesA = _mm512_mask_expand_epi16(valuesA, ~LowBits(gatheredA),
                                                       _mm512_maskz_compress_epi16(fromA, v[w]));
                    gatheredA += static_cast<int>(_mm_popcnt_u32(fromA));
                }
                for (int w = firstWordB; w < vectors; ++w) {
                    const std::uint32_t fromB = notShorter[w] & ~LowBits(x.lastB - kLanes * w);
                    valuesB = _mm512_mask_expand_epi16(valuesB, ~LowBits(gatheredB),
                                                       _mm512_maskz_compress_epi16(fromB, v[w]));
                    gatheredB += static_cast<int>(_mm_popcnt_u32(fromB));
                }
                const __m512i turn =
                    _mm512_sub_epi16(_mm512_set1_epi16(static_cast<short>(k - 1)), iota);
                const __m512i turnedA = _mm512_permutexvar_epi16(turn, valuesA);
                const __m512i turnedB = _mm512_permutexvar_epi16(turn, valuesB);
                int takenA = 0, takenB = 0;
                for (int w = 0; w < vectors; ++w) {
                    if (w > lastWordA && w < firstWordB) continue;
                    const std::uint32_t toA = notLonger[w] & LowBits(x.lastA + 1 - kLanes * w);
                    const std::uint32_t toB = notShorter[w] & ~LowBits(x.lastB - kLanes * w);
                    __m512i u = _mm512_mask_expand_epi16(
                        v[w], toA, _mm512_maskz_compress_epi16(~LowBits(takenB), turnedB));
                    u = _mm512_mask_expand_epi16(
                        u, toB, _mm512_maskz_compress_epi16(~LowBits(takenA), turnedA));
                    takenB += static_cast<int>(_mm_popcnt_u32(toA));
                    takenA += static_cast<int>(_mm_popcnt_u32(toB));
                    _mm512_mask_storeu_epi16(words_ + left + kLanes * w, toA | toB, u);
                }
            } else {
                // Gathered in ascending order behind room for the turned loads below.
                int gatheredA = 0, gatheredB = 0;
                for (int w = 0; w < vectors; ++w) {
                    const std::uint32_t fromA = notLonger[w] & LowBits(x.lastA + 1 - kLanes * w);
                    const std::uint32_t fromB = notShorter[w] & ~LowBits(x.lastB - kLanes * w);
                    _mm512_storeu_si512(valuesA_ + kLanes + gatheredA,
                                        _mm512_maskz_compress_epi16(fromA, v[w]));
                    _mm512_storeu_si512(valuesB_ + kLanes + gatheredB,
                                        _mm512_maskz_compress_epi16(fromB, v[w]));
                    gatheredA += static_cast<int>(_mm_popcnt_u32(fromA));
                    gatheredB += static_cast<int>(_mm_popcnt_u32(fromB));
                }
                const __m512i turn = _mm512_sub_epi16(_mm512_set1_epi16(kLanes - 1),
                                                      _mm512_loadu_si512(kIota.data()));
                for (int o = 0; kLanes * o < k; ++o) {
                    const int from = kLanes + k - kLanes * (o + 1);
                    _mm512_storeu_si512(
                        turnedA_ + kLanes * o,
                        _mm512_permutexvar_epi16(turn, _mm512_loadu_si512(valuesA_ + from)));
                    _mm512_storeu_si512(
                        turnedB_ + kLanes * o,
                        _mm512_permutexvar_epi16(turn, _mm512_loadu_si512(valuesB_ + from)));
                }
                int takenA = 0, takenB = 0;
                for (int w = 0; w < vectors; ++w) {
                    const std::uint32_t toA = notLonger[w] & LowBits(x.lastA + 1 - kLanes * w);
                    const std::uint32_t toB = notShorter[w] & ~LowBits(x.lastB - kLanes * w);
                    if ((toA | toB) == 0) continue;
                    __m512i u =
                        _mm512_mask_expand_epi16(v[w], toA, _mm512_loadu_si512(turnedB_ + takenB));
                    u = _mm512_mask_expand_epi16(u, toB, _mm512_loadu_si512(turnedA_ + takenA));
                    takenB += static_cast<int>(_mm_popcnt_u32(toA));
                    takenA += static_cast<int>(_mm_popcnt_u32(toB));
                    _mm512_mask_storeu_epi16(words_ + left + kLanes * w,
                                             LowBits(count - kLanes * w), u);
                }
            }
        }
        ScanEnds(x, a, b);
        a += left;
        b += left;
        return true;
    }

    alignas(64) std::uint16_t words_[kLimit + kLanes];
    // Room of a register in front, for the turned loads that start before the first value.
    std::uint16_t valuesA_[kLanes + kLimit + kLanes];
    std::uint16_t valuesB_[kLanes + kLimit + kLanes];
    std::uint16_t turnedA_[kLimit + kLanes];
    std::uint16_t turnedB_[kLimit + kLanes];
};

} // namespace

bool HaveAvx512LengthSort() {
    // The C library has surveyed the processor before main: asking it costs no CPUID.
    static const bool have = CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) &&
                             CPU_FEATURE_ACTIVE(AVX512VL) && CPU_FEATURE_ACTIVE(AVX512_VBMI2) &&
                             CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2) &&
                             CPU_FEATURE_ACTIVE(POPCNT) && CPU_FEATURE_ACTIVE(LZCNT);
    return have;
}

bool SortLengthPairsAvx512(std::uint8_t* lengths, std::uint16_t* symbols, int n) {
    if (n <= 0 || n >= kLimit) return false;
    WideSort sort;
    return sort.Sort(lengths, symbols, n);
}

bool BuildCompleteTableAvx512(const std::uint8_t* lengths, int n, int bits, EntryLayout layout,
                              std::uint16_t* table, int& depth) {
    if (n <= 0 || n >= kLimit || bits > 15) return false;
    WideSort sort;
    return sort.BuildCompleteTable(lengths, n, bits, layout, table, depth);
}

#else

bool HaveAvx512LengthSort() {
    return false;
}

bool SortLengthPairsAvx512(std::uint8_t*, std::uint16_t*, int) {
    return false;
}

bool BuildCompleteTableAvx512(const std::uint8_t*, int, int, EntryLayout, std::uint16_t*, int&) {
    return false;
}

#endif

} // namespace ace
