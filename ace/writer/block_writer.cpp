#include "ace/writer/block_writer.h"

#include "ace/writer/code_lengths_writer.h"
#include "ace/writer/code_order.h"
#include "ace/writer/huffman_lengths.h"

#include <stdexcept>
#include <vector>

namespace ace {
namespace {

// Lengths for one code, cut after the last used symbol. A code nobody uses still has to be sent
// whole, so it becomes a lone symbol 0 that is never written.
std::vector<std::uint8_t> TableLengths(const std::vector<std::uint32_t>& frequencies) {
    std::vector<std::uint8_t> lengths = HuffmanLengths(frequencies, kTableBits);
    std::size_t used = lengths.size();
    while (used > 0 && lengths[used - 1] == 0)
        --used;
    if (used == 0) return {1};
    lengths.resize(used);
    return lengths;
}

} // namespace

namespace {

struct BlockPlan {
    std::vector<std::uint8_t> mainLengths, lengthLengths;
    std::vector<BitCode> mainCodes, lengthCodes;
};

BlockPlan PlanBlock(std::span<const Token> tokens) {
    if (tokens.empty() || tokens.size() > kMaxBlockSymbols)
        throw std::logic_error("bad block size");
    std::vector<std::uint32_t> mainFreq(kMainSymbols, 0), lengthFreq(kLengthSymbols, 0);
    for (const Token& t : tokens) {
        ++mainFreq[t.mainSymbol];
        if (t.mainSymbol >= kRepeatSymbolBase) ++lengthFreq[t.lengthSymbol];
    }
    BlockPlan plan;
    plan.mainLengths = TableLengths(mainFreq);
    plan.lengthLengths = TableLengths(lengthFreq);
    if (!AssignCodes(kTableBits, plan.mainLengths, plan.mainCodes) ||
        !AssignCodes(kTableBits, plan.lengthLengths, plan.lengthCodes))
        throw std::logic_error("code does not fit its table");
    return plan;
}

} // namespace

std::uint64_t BlockBits(std::span<const Token> tokens) {
    const BlockPlan plan = PlanBlock(tokens);
    BitWriter tables;
    WriteCodeLengths(tables, plan.mainLengths);
    WriteCodeLengths(tables, plan.lengthLengths);
    std::uint64_t bits = tables.BitCount() + 15;
    for (const Token& t : tokens) {
        bits += plan.mainCodes[t.mainSymbol].length;
        if (t.mainSymbol >= kRepeatSymbolBase)
            bits += t.extraBitCount + plan.lengthCodes[t.lengthSymbol].length;
    }
    return bits;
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
