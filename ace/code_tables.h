// Building the direct lookup tables of the block codes from their code lengths. The writer
// derives its codes from the same layout, so both sides agree on every tie and special case.
#pragma once

#include "ace/extractor_state.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ace {

// Sorts positions 0..n of parallel (length, symbol) arrays into descending order of length. The
// tie order of this partition-exchange sort decides which codes the symbols get, so it must stay
// as it is; only the pairs of length zero after position 0, which get no code, are left in
// whatever order the partitions put them.
void SortLengthPairs(std::uint8_t* lengths, std::uint16_t* symbols, int n);

// The sort takes the instructions of newer processors where it finds them (the default); false
// keeps it to those every processor of the architecture has, as the tests check both.
void SortWithNewerInstructions(bool use);

// Sorts positions 0..n of the state's sorting space.
void SortLengths(ExtractorState& state, int n);

// 0, 1, 2, ...: the symbols as the sort receives them.
inline constexpr auto kSymbolsInOrder = [] {
    std::array<std::uint16_t, 512> symbols{};
    for (std::size_t i = 0; i < symbols.size(); ++i)
        symbols[i] = static_cast<std::uint16_t>(i);
    return symbols;
}();

// Where one symbol lands in a `bits`-wide table: entries [first, first + 2^(bits - tableLength))
// decode to it, and decoding it consumes `consumed` bits. The two lengths differ only for the
// symbol of a code with fewer than two used symbols, which consumes one bit whatever its length.
struct TableSlot {
    std::uint16_t symbol;
    std::uint32_t first;
    std::uint8_t tableLength;
    std::uint8_t consumed;
};

// Lays out the table for symbols 0..n (lengths[0..n]), shortest codes first, calling
// `place(slot)` for each symbol in table order. `sortLengths`/`sortSymbols` hold n + 2 entries of
// sorting space. A code with fewer than two used symbols gives its first sorted symbol a consumed
// length of 1 (written back to lengths[]). Returns false on an over-full code or a length above
// `bits`; the symbols placed before that point stay placed.
template <typename Place>
bool LayOutTable(int bits, int n, std::uint8_t* lengths, std::uint8_t* sortLengths,
                 std::uint16_t* sortSymbols, Place&& place) {
    if (n >= 0) {
        const auto count = static_cast<std::size_t>(n) + 1;
        std::memcpy(sortLengths, lengths, count);
        const std::size_t fromTable = std::min(count, kSymbolsInOrder.size());
        std::memcpy(sortSymbols, kSymbolsInOrder.data(), fromTable * sizeof sortSymbols[0]);
        for (std::size_t i = fromTable; i < count; ++i)
            sortSymbols[i] = static_cast<std::uint16_t>(i);
    }
    SortLengthPairs(sortLengths, sortSymbols, n);
    sortLengths[n + 1] = 0;

    // The used pairs lead, and the zero behind position n ends them at the latest.
    int used = static_cast<int>(static_cast<const std::uint8_t*>(
                                    std::memchr(sortLengths, 0, static_cast<std::size_t>(n) + 2)) -
                                sortLengths);
    if (used < 2) {
        lengths[sortSymbols[0]] = 1;
        if (used == 0) used = 1;
    }

    const std::uint32_t size = std::uint32_t{1} << bits;
    std::uint32_t filled = 0;
    for (int pos = used - 1; pos >= 0 && filled < size; --pos) {
        const int length = sortLengths[pos];
        if (length > bits) return false;
        const std::uint32_t count = std::uint32_t{1} << (bits - length);
        if (filled + count > size) return false;
        const std::uint16_t symbol = sortSymbols[pos];
        place(TableSlot{symbol, filled, static_cast<std::uint8_t>(length), lengths[symbol]});
        filled += count;
    }
    return true;
}

// For a complete code over symbols 0..n whose lengths are at most `bits`, where a faster way than
// LayOutTable is at hand: fills entries 0 to 2^depth - 1 of `table`, depth being the longest
// length, as LayOutTable lays the code out at that depth, with entries (symbol << entryShift) +
// (symbol - extraAbove, for symbols above extraAbove) + length, and returns true. False, touching
// nothing, otherwise (the sorting space is not used either way).
bool BuildCompleteTable(const std::uint8_t* lengths, int n, int bits, unsigned entryShift,
                        unsigned extraAbove, std::uint16_t* table, int& depth);

// Builds a `bits`-wide table for symbols 0..n with LayOutTable. Entries the build does not reach
// keep what they held.
bool BuildDecodeTable(ExtractorState& state, int bits, int n, std::uint8_t* lengths,
                      std::uint16_t* table);

} // namespace ace
