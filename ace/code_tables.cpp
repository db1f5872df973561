#include "ace/code_tables.h"

#include <algorithm>
#include <utility>

namespace ace {
namespace {

void Exchange(std::uint8_t* len, std::uint16_t* sym, int i, int j) {
    std::swap(len[i], len[j]);
    std::swap(sym[i], sym[j]);
}

void SortRange(std::uint8_t* len, std::uint16_t* sym, int left, int right) {
    const std::uint8_t pivot = len[right];
    int a = left;
    int b = right;
    do {
        while (len[a] > pivot)
            ++a;
        while (len[b] < pivot)
            --b;
        if (a <= b) {
            Exchange(len, sym, a, b);
            ++a;
            --b;
        }
    } while (a < b);
    if (left < b) {
        if (left < b - 1)
            SortRange(len, sym, left, b);
        else if (len[left] < len[b])
            Exchange(len, sym, left, b);
    }
    if (a < right) {
        if (a < right - 1)
            SortRange(len, sym, a, right);
        else if (len[a] < len[right])
            Exchange(len, sym, a, right);
    }
}

} // namespace

void SortLengthPairs(std::uint8_t* lengths, std::uint16_t* symbols, int n) {
    if (n > 0) SortRange(lengths, symbols, 0, n);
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
