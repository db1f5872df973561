#include "ace/code_tables.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace ace {
namespace {

// Each pair travels as one word, length above the symbol, so an exchange moves one value; the
// comparisons look at the length alone, as the pair sort does.
using Pair = std::uint32_t;
constexpr unsigned kLengthShift = 16;

void SortRange(Pair* v, int left, int right) {
    const Pair pivot = v[right] >> kLengthShift;
    const Pair above = (pivot << kLengthShift) | 0xFFFFu; // > above: a longer length
    const Pair below = pivot << kLengthShift;             // < below: a shorter length
    int a = left;
    int b = right;
    do {
        while (v[a] > above)
            ++a;
        while (v[b] < below)
            --b;
        if (a <= b) {
            std::swap(v[a], v[b]);
            ++a;
            --b;
        }
    } while (a < b);
    if (left < b) {
        if (left < b - 1)
            SortRange(v, left, b);
        else if ((v[left] >> kLengthShift) < (v[b] >> kLengthShift))
            std::swap(v[left], v[b]);
    }
    // With a pivot of length zero everything from a + 1 on has length zero: their order decides
    // no code, and the pair at a, if longer, is already where the sort would leave it.
    if (a < right && pivot != 0) {
        if (a < right - 1)
            SortRange(v, a, right);
        else if ((v[a] >> kLengthShift) < (v[right] >> kLengthShift))
            std::swap(v[a], v[right]);
    }
}

} // namespace

void SortLengthPairs(std::uint8_t* lengths, std::uint16_t* symbols, int n) {
    if (n <= 0) return;
    std::vector<Pair> heap;
    Pair local[kMainSymbols + 1];
    Pair* v = local;
    if (n >= static_cast<int>(std::size(local))) {
        heap.resize(static_cast<std::size_t>(n) + 1);
        v = heap.data();
    }
    for (int i = 0; i <= n; ++i)
        v[i] = Pair{lengths[i]} << kLengthShift | symbols[i];
    SortRange(v, 0, n);
    for (int i = 0; i <= n; ++i) {
        lengths[i] = static_cast<std::uint8_t>(v[i] >> kLengthShift);
        symbols[i] = static_cast<std::uint16_t>(v[i]);
    }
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
