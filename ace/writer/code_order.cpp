#include "ace/writer/code_order.h"

#include "ace/code_tables.h"

namespace ace {

bool AssignCodes(int tableBits, const std::vector<std::uint8_t>& lengths,
                 std::vector<BitCode>& codes) {
    const int n = static_cast<int>(lengths.size()) - 1;
    codes.assign(lengths.size(), BitCode{});
    if (n < 0) return true;
    std::vector<std::uint8_t> adjusted(lengths);
    std::vector<std::uint8_t> sortLengths(lengths.size() + 1);
    std::vector<std::uint16_t> sortSymbols(lengths.size() + 1);
    bool sendable = true;
    const bool fits = LayOutTable(
        tableBits, n, adjusted.data(), sortLengths.data(), sortSymbols.data(),
        [&](const TableSlot& slot) {
            if (lengths[slot.symbol] == 0) return; // a placeholder nobody may send
            if (slot.consumed != slot.tableLength) {
                sendable = false;
                return;
            }
            codes[slot.symbol] = {slot.first >> (tableBits - slot.tableLength), slot.tableLength};
        });
    // A full table ignores the symbols it has no room for: they could not be sent either.
    for (int i = 0; i <= n; ++i)
        if (lengths[i] != 0 && codes[i].length == 0) sendable = false;
    return fits && sendable;
}

} // namespace ace
