#include "ace/writer/code_order.h"

#include "ace/code_tables.h"

namespace ace {
void SortLengths(LengthPair* pairs, int n) {
    if (n <= 0) return;
    std::vector<std::uint8_t> lengths(n + 1);
    std::vector<std::uint16_t> symbols(n + 1);
    for (int i = 0; i <= n; ++i) {
        lengths[i] = pairs[i].length;
        symbols[i] = pairs[i].symbol;
    }
    SortLengthPairs(lengths.data(), symbols.data(), n);
    for (int i = 0; i <= n; ++i)
        pairs[i] = {lengths[i], symbols[i]};
}

bool AssignCodes(int tableBits, const std::vector<std::uint8_t>& lengths,
                 std::vector<BitCode>& codes) {
    const int n = static_cast<int>(lengths.size()) - 1;
    codes.assign(lengths.size(), BitCode{});
    if (n < 0) return true;
    std::vector<LengthPair> pairs(lengths.size());
    for (int i = 0; i <= n; ++i)
        pairs[i] = {lengths[i], static_cast<std::uint16_t>(i)};
    SortLengths(pairs.data(), n);

    int used = 0;
    while (used <= n && pairs[used].length != 0)
        ++used;
    if (used == 0) return true;
    if (used == 1) {
        codes[pairs[0].symbol] = {0, 1};
        return pairs[0].length <= tableBits;
    }
    const std::uint32_t tableSize = 1u << tableBits;
    std::uint32_t filled = 0;
    for (int pos = used - 1; pos >= 0; --pos) {
        const int length = pairs[pos].length;
        if (length > tableBits) return false;
        const std::uint32_t span = 1u << (tableBits - length);
        if (filled + span > tableSize) return false;
        codes[pairs[pos].symbol] = {filled >> (tableBits - length),
                                    static_cast<std::uint8_t>(length)};
        filled += span;
    }
    return true;
}

} // namespace ace
