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

// The code lengths for a block, with the total it costs (tables, count, symbols; the distance
// bits are the same whatever the codes).
BlockPlan PlanBlock(std::span<const Token> tokens, bool tune, std::uint64_t* bitsOut = nullptr) {
    if (tokens.empty() || tokens.size() > kMaxBlockSymbols)
        throw std::logic_error("bad block size");
    std::vector<std::uint32_t> mainFreq(kMainSymbols, 0), lengthFreq(kLengthSymbols, 0);
    std::uint64_t extra = 0;
    for (const Token& t : tokens) {
        ++mainFreq[t.mainSymbol];
        if (t.mainSymbol >= kRepeatSymbolBase) {
            ++lengthFreq[t.lengthSymbol];
            extra += t.extraBitCount;
        }
    }
    BlockPlan plan;
    plan.mainLengths = ChooseLengths(mainFreq, tune);
    plan.lengthLengths = ChooseLengths(lengthFreq, tune);
    if (!AssignCodes(kTableBits, plan.mainLengths, plan.mainCodes) ||
        !AssignCodes(kTableBits, plan.lengthLengths, plan.lengthCodes))
        throw std::logic_error("code does not fit its table");
    if (bitsOut) *bitsOut = TotalCodeBits(mainFreq, plan.mainLengths) +
                            TotalCodeBits(lengthFreq, plan.lengthLengths) + 15 + extra;
    return plan;
}

} // namespace

std::uint64_t BlockBits(std::span<const Token> tokens) {
    std::uint64_t bits = 0;
    PlanBlock(tokens, false, &bits);
    return bits;
}

BlockCodeLengths WriteBlock(BitWriter& out, std::span<const Token> tokens) {
    const BlockPlan plan = PlanBlock(tokens, true);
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
    if (tokens.size() >= 2 * smallest) {
        // The cheapest of a few split points, against no split at all.
        std::uint64_t bestBits = BlockBits(tokens);
        std::size_t bestAt = 0;
        for (std::size_t k = 1; k < kSplitParts; ++k) {
            const std::size_t at = tokens.size() * k / kSplitParts;
            if (at < smallest || tokens.size() - at < smallest) continue;
            const std::uint64_t bits = BlockBits(tokens.first(at)) + BlockBits(tokens.subspan(at));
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
