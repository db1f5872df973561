#include "ace/code_tables.h"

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
    for (int i = 0; i <= n; ++i) {
        state.sortLengths[i] = lengths[i];
        state.sortSymbols[i] = static_cast<std::uint16_t>(i);
    }
    SortLengths(state, n);
    state.sortLengths[n + 1] = 0;

    int used = 0;
    while (state.sortLengths[used] != 0)
        ++used;
    if (used < 2) {
        lengths[state.sortSymbols[0]] = 1;
        if (used == 0) used = 1;
    }

    const int size = 1 << bits;
    int filled = 0;
    for (int pos = used - 1; pos >= 0 && filled < size; --pos) {
        const int length = state.sortLengths[pos];
        if (length > bits) return false;
        const int count = 1 << (bits - length);
        if (filled + count > size) return false;
        const std::uint16_t symbol = state.sortSymbols[pos];
        for (int k = 0; k < count; ++k)
            table[filled + k] = symbol;
        filled += count;
    }
    return true;
}

} // namespace ace
