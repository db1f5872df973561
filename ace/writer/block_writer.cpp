#include "ace/writer/block_writer.h"

#include "ace/writer/code_length_tuning.h"
#include "ace/writer/code_lengths_writer.h"
#include "ace/writer/code_order.h"
#include "ace/writer/huffman_lengths.h"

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

struct BlockPlan {
    std::vector<std::uint8_t> mainLengths, lengthLengths;
    std::vector<BitCode> mainCodes, lengthCodes;
};

std::uint64_t PlanBits(const BlockPlan& plan, const std::vector<std::uint32_t>& mainFreq,
                       const std::vector<std::uint32_t>& lengthFreq) {
    std::uint64_t bits =
        CodeLengthsBits(plan.mainLengths) + CodeLengthsBits(plan.lengthLengths) + 15;
    for (std::size_t s = 0; s < plan.mainLengths.size(); ++s)
        bits += std::uint64_t{mainFreq[s]} * plan.mainCodes[s].length;
    for (std::size_t s = 0; s < plan.lengthLengths.size(); ++s)
        bits += std::uint64_t{lengthFreq[s]} * plan.lengthCodes[s].length;
    return bits;
}

BlockPlan PlanFor(const std::vector<std::uint32_t>& mainFreq,
                  const std::vector<std::uint32_t>& lengthFreq, int limit) {
    BlockPlan plan;
    plan.mainLengths = TableLengths(mainFreq, limit);
    plan.lengthLengths = TableLengths(lengthFreq, limit);
    if (!AssignCodes(kTableBits, plan.mainLengths, plan.mainCodes) ||
        !AssignCodes(kTableBits, plan.lengthLengths, plan.lengthCodes))
        throw std::logic_error("code does not fit its table");
    return plan;
}

// The code lengths for a block, with the total it costs (tables, count, symbols; the distance
// bits are the same whatever the codes). Shorter length limits than the table allows can pay
// in a small block, whose tables then take fewer bits to send.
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
    BlockPlan best = PlanFor(mainFreq, lengthFreq, kTableBits);
    std::uint64_t bestBits = PlanBits(best, mainFreq, lengthFreq);
    for (int limit = kTableBits - 1; limit >= kSmallestLengthLimit; --limit) {
        BlockPlan plan = PlanFor(mainFreq, lengthFreq, limit);
        const std::uint64_t bits = PlanBits(plan, mainFreq, lengthFreq);
        if (bits >= bestBits) break;
        best = std::move(plan);
        bestBits = bits;
    }
    if (tune) {
        best.mainLengths = TuneCodeLengths(mainFreq, std::move(best.mainLengths), kTableBits);
        best.lengthLengths = TuneCodeLengths(lengthFreq, std::move(best.lengthLengths), kTableBits);
        if (!AssignCodes(kTableBits, best.mainLengths, best.mainCodes) ||
            !AssignCodes(kTableBits, best.lengthLengths, best.lengthCodes))
            throw std::logic_error("code does not fit its table");
        bestBits = PlanBits(best, mainFreq, lengthFreq);
    }
    if (bitsOut) *bitsOut = bestBits + extra;
    return best;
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
        const std::size_t half = tokens.size() / 2;
        const auto left = tokens.first(half), right = tokens.subspan(half);
        if (BlockBits(left) + BlockBits(right) < BlockBits(tokens)) {
            WriteSplitBlocks(out, left, smallest);
            return WriteSplitBlocks(out, right, smallest);
        }
    }
    return WriteBlock(out, tokens);
}

} // namespace ace
