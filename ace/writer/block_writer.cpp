#include "ace/writer/block_writer.h"

#include "ace/writer/code_length_tuning.h"
#include "ace/writer/code_lengths_writer.h"
#include "ace/writer/code_order.h"
#include "ace/writer/huffman_lengths.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace ace {
namespace {

// Lengths for one code, cut after the last used symbol. A code nobody uses still has to be sent
// whole, so it becomes a lone symbol 0 that is never written.
std::vector<std::uint8_t> TableLengths(const std::vector<std::uint32_t>& frequencies, int limit) {
    std::vector<std::uint8_t> lengths = HuffmanLengths(frequencies, limit);
    std::size_t used = lengths.size();
    while (used > 0 && lengths[used - 1] == 0)
        --used;
    if (used == 0) return {1};
    lengths.resize(used);
    return lengths;
}

// Shorter limits could not hold every symbol of an alphabet.
constexpr int kSmallestLengthLimit = 9;
static_assert((1 << kSmallestLengthLimit) >= kMainSymbols &&
              (1 << kSmallestLengthLimit) >= kLengthSymbols);

// Split points tried in a block: every eighth of it.
constexpr std::size_t kSplitParts = 8;

struct BlockPlan {
    std::vector<std::uint8_t> mainLengths, lengthLengths;
    std::vector<BitCode> mainCodes, lengthCodes;
};

// The lengths for one code. Shorter length limits than the table allows can pay in a small
// block, whose table then takes fewer bits to send; tuning then trades table bits against
// symbol bits.
std::vector<std::uint8_t> ChooseLengths(const std::vector<std::uint32_t>& frequencies, bool tune) {
    std::vector<std::uint8_t> best = TableLengths(frequencies, kTableBits);
    // Split decisions compare many candidate blocks; plain Huffman lengths price them well enough.
    if (!tune) return best;
    std::uint64_t bestBits = TotalCodeBits(frequencies, best);
    const int longest = *std::max_element(best.begin(), best.end());
    // Limits at or above the longest Huffman length give the same code.
    for (int limit = std::min(longest, kTableBits) - 1; limit >= kSmallestLengthLimit; --limit) {
        std::vector<std::uint8_t> lengths = TableLengths(frequencies, limit);
        const std::uint64_t bits = TotalCodeBits(frequencies, lengths);
        if (bits >= bestBits) continue; // a shorter limit may still pay where this one did not
        best = std::move(lengths);
        bestBits = bits;
    }
    if (tune) best = TuneCodeLengths(frequencies, std::move(best), kTableBits);
    return best;
}

// How often each symbol occurs in some tokens, and their distance bits.
struct SymbolCounts {
    std::vector<std::uint32_t> main = std::vector<std::uint32_t>(kMainSymbols, 0);
    std::vector<std::uint32_t> length = std::vector<std::uint32_t>(kLengthSymbols, 0);
    std::uint64_t extraBits = 0;

    explicit SymbolCounts(std::span<const Token> tokens = {}) {
        for (const Token& t : tokens) {
            ++main[t.mainSymbol];
            if (t.mainSymbol >= kRepeatSymbolBase) {
                ++length[t.lengthSymbol];
                extraBits += t.extraBitCount;
            }
        }
    }
    SymbolCounts& operator+=(const SymbolCounts& other) {
        for (std::size_t s = 0; s < main.size(); ++s)
            main[s] += other.main[s];
        for (std::size_t s = 0; s < length.size(); ++s)
            length[s] += other.length[s];
        extraBits += other.extraBits;
        return *this;
    }
    SymbolCounts& operator-=(const SymbolCounts& other) {
        for (std::size_t s = 0; s < main.size(); ++s)
            main[s] -= other.main[s];
        for (std::size_t s = 0; s < length.size(); ++s)
            length[s] -= other.length[s];
        extraBits -= other.extraBits;
        return *this;
    }
};

// The bits of a block with these counts and plain Huffman codes (tables, count, symbols,
// distance bits).
std::uint64_t QuickBits(const SymbolCounts& counts) {
    return TotalCodeBits(counts.main, ChooseLengths(counts.main, false)) +
           TotalCodeBits(counts.length, ChooseLengths(counts.length, false)) + 15 +
           counts.extraBits;
}

// The code lengths for a block.
BlockPlan PlanBlock(std::span<const Token> tokens) {
    if (tokens.empty() || tokens.size() > kMaxBlockSymbols)
        throw std::logic_error("bad block size");
    const SymbolCounts counts(tokens);
    BlockPlan plan;
    plan.mainLengths = ChooseLengths(counts.main, true);
    plan.lengthLengths = ChooseLengths(counts.length, true);
    if (!AssignCodes(kTableBits, plan.mainLengths, plan.mainCodes) ||
        !AssignCodes(kTableBits, plan.lengthLengths, plan.lengthCodes))
        throw std::logic_error("code does not fit its table");
    return plan;
}

} // namespace

std::uint64_t BlockBits(std::span<const Token> tokens) {
    if (tokens.empty() || tokens.size() > kMaxBlockSymbols)
        throw std::logic_error("bad block size");
    return QuickBits(SymbolCounts(tokens));
}

BlockCodeLengths WriteBlock(BitWriter& out, std::span<const Token> tokens) {
    const BlockPlan plan = PlanBlock(tokens);
    WriteCodeLengths(out, plan.mainLengths);
    WriteCodeLengths(out, plan.lengthLengths);
    out.Put(static_cast<std::uint32_t>(tokens.size()), 15);
    for (const Token& t : tokens) {
        const BitCode& main = plan.mainCodes[t.mainSymbol];
        out.Put(main.bits, main.length);
        if (t.mainSymbol < kRepeatSymbolBase) continue;
        out.Put(t.extraBits, t.extraBitCount);
        const BitCode& length = plan.lengthCodes[t.lengthSymbol];
        out.Put(length.bits, length.length);
    }

    BlockCodeLengths used;
    for (std::size_t s = 0; s < plan.mainCodes.size(); ++s)
        used.main[s] = plan.mainCodes[s].length;
    for (std::size_t s = 0; s < plan.lengthCodes.size(); ++s)
        used.length[s] = plan.lengthCodes[s].length;
    return used;
}

BlockCodeLengths WriteSplitBlocks(BitWriter& out, std::span<const Token> tokens,
                                  std::size_t smallest) {
    if (tokens.size() >= 2 * smallest && tokens.size() <= kMaxBlockSymbols) {
        // The cheapest of a few split points, against no split at all; each part's symbols are
        // counted once and summed up to each point.
        std::vector<SymbolCounts> parts;
        SymbolCounts whole;
        std::size_t partStart = 0;
        for (std::size_t k = 1; k <= kSplitParts; ++k) {
            const std::size_t partEnd = tokens.size() * k / kSplitParts;
            parts.emplace_back(tokens.subspan(partStart, partEnd - partStart));
            whole += parts.back();
            partStart = partEnd;
        }
        std::uint64_t bestBits = QuickBits(whole);
        std::size_t bestAt = 0;
        SymbolCounts left, right = whole;
        for (std::size_t k = 1; k < kSplitParts; ++k) {
            left += parts[k - 1];
            right -= parts[k - 1];
            const std::size_t at = tokens.size() * k / kSplitParts;
            if (at < smallest || tokens.size() - at < smallest) continue;
            const std::uint64_t bits = QuickBits(left) + QuickBits(right);
            if (bits < bestBits) {
                bestBits = bits;
                bestAt = at;
            }
        }
        if (bestAt) {
            WriteSplitBlocks(out, tokens.first(bestAt), smallest);
            return WriteSplitBlocks(out, tokens.subspan(bestAt), smallest);
        }
    }
    return WriteBlock(out, tokens);
}

} // namespace ace
