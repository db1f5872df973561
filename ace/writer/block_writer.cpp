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

BlockCodeLengths WriteBlock(BitWriter& out, std::span<const Token> tokens) {
    if (tokens.empty() || tokens.size() > kMaxBlockSymbols)
        throw std::logic_error("bad block size");
    std::vector<std::uint32_t> mainFreq(kMainSymbols, 0), lengthFreq(kLengthSymbols, 0);
    for (const Token& t : tokens) {
        ++mainFreq[t.mainSymbol];
        if (t.mainSymbol >= kRepeatSymbolBase) ++lengthFreq[t.lengthSymbol];
    }
    const std::vector<std::uint8_t> mainLengths = TableLengths(mainFreq);
    const std::vector<std::uint8_t> lengthLengths = TableLengths(lengthFreq);
    std::vector<BitCode> mainCodes, lengthCodes;
    if (!AssignCodes(kTableBits, mainLengths, mainCodes) ||
        !AssignCodes(kTableBits, lengthLengths, lengthCodes))
        throw std::logic_error("code does not fit its table");

    WriteCodeLengths(out, mainLengths);
    WriteCodeLengths(out, lengthLengths);
    out.Put(static_cast<std::uint32_t>(tokens.size()), 15);
    for (const Token& t : tokens) {
        const BitCode& main = mainCodes[t.mainSymbol];
        out.Put(main.bits, main.length);
        if (t.mainSymbol < kRepeatSymbolBase) continue;
        out.Put(t.extraBits, t.extraBitCount);
        const BitCode& length = lengthCodes[t.lengthSymbol];
        out.Put(length.bits, length.length);
    }

    BlockCodeLengths used;
    for (std::size_t s = 0; s < mainCodes.size(); ++s)
        used.main[s] = mainCodes[s].length;
    for (std::size_t s = 0; s < lengthCodes.size(); ++s)
        used.length[s] = lengthCodes[s].length;
    return used;
}

} // namespace ace
