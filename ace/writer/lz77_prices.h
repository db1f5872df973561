// How the LZ77 encoder prices its choices: costs in sixteenths of a bit, taken from the code
// lengths of the block before.
#pragma once

#include "ace/writer/lz77_symbols.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ace {

inline constexpr int kBit = 16;
// What a symbol the last block's code did not have is taken to cost.
inline constexpr int kUnusedSymbolBits = 8;
// What a symbol that the block and path a segment is priced by do not have is taken to cost.
inline constexpr int kUnseenSymbolBits = 10;
// The same in the second search of a member's first segment, which is priced by the path the
// first search found there.
inline constexpr int kUnseenInSecondSearchBits = 14;
// Added to every step of the optimal parse: among paths of equal price the one with fewer
// tokens wins, which keeps the codes of the next block short.
inline constexpr std::uint32_t kStepPrice = 1;
// A segment is searched again by the prices its first path leads to when these price that path
// lower by more than this, per token, than the prices it was found by (in sixteenths of a bit).
inline constexpr std::int64_t kReparseMismatch = 6;
// Halves of a block get codes of their own when that pays, down to this many tokens.
inline constexpr std::size_t kSmallestSplitBlock = 1024;

// The shortest copy of the front repeat entry.
inline constexpr std::size_t kRepeatShortest = RepeatBonus(0);

inline Token LiteralToken(std::uint8_t byte) {
    return Token{byte, 0, 0, 0};
}

// What each symbol costs, and a literal on average.
struct Prices {
    std::array<int, kMainSymbols> main{};
    std::array<int, kLengthSymbols> length{};
    int literal = 0;
};

// How often each symbol occurs in some tokens, and their distance bits.
struct SymbolTally {
    std::array<std::uint32_t, kMainSymbols> main{};
    std::array<std::uint32_t, kLengthSymbols> length{};
    std::uint64_t extraBits = 0;

    void Add(std::span<const Token> tokens) {
        for (const Token& t : tokens) {
            ++main[t.mainSymbol];
            if (t.mainSymbol >= kRepeatSymbolBase) {
                ++length[t.lengthSymbol];
                extraBits += t.extraBitCount;
            }
        }
    }
};

// The bits of the tallied symbols under a Huffman code made for them, as a block of them would
// cost without its tables.
std::uint64_t CodedBits(const SymbolTally& tally);

} // namespace ace
