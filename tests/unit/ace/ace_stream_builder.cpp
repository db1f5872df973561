/*
 * Builds ACE packed data and archives by hand for the reader tests. PackTokens cuts tokens into
 * blocks of at most 32767; PutBlock sends both code-length tables through PutCodeLengths, then
 * each token as a main symbol, extra bits and a length symbol. CodeFor takes each symbol's code
 * from the decoder's own table builder. Block, ArchiveHeader and Member frame header bytes with a
 * 16-bit check, and WalkAll runs the real ArchiveWalker over the result.
 */
#include "ace_stream_builder.h"

#include "ace/code_tables.h"
#include "ace/crc32.h"
#include "ace/extractor_state.h"

#include <bit>
#include <memory>
#include <stdexcept>

namespace acetest {

// Writes the low `bits` bits of value, highest first; since used_ starts at 32, the first bit
// opens the first word. Put(5, 3) on a new writer gives 0xA0000000.
void BitWriter::Put(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        if (used_ == 32) {
            words_.push_back(0);
            used_ = 0;
        }
        if ((value >> i) & 1) words_.back() |= 0x80000000u >> used_;
        ++used_;
    }
}

// Each word goes out low byte first, so 0xA0000000 becomes 00 00 00 A0; unused bits of the last
// word stay zero.
Bytes BitWriter::Finish(int padWords) const {
    Bytes out;
    for (std::uint32_t w : words_)
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
    out.insert(out.end(), 4 * static_cast<std::size_t>(padWords), 0);
    return out;
}

// Reads the table as one where a symbol of length L takes the entries whose top L of tableBits
// bits are its code, so its first entry t shifted right by tableBits - L is the code: with 7 table
// bits and length 4, entry 48 gives 6. The copy of lengths goes to the builder before it is
// stored, so the result keeps the lengths as the builder leaves them.
Code CodeFor(std::vector<std::uint8_t> lengths, int tableBits) {
    auto state = std::make_unique<ace::ExtractorState>();
    std::vector<std::uint16_t> table(std::size_t{1} << tableBits, 0xFFFF);
    const int n = static_cast<int>(lengths.size()) - 1;
    if (!ace::BuildDecodeTable(*state, tableBits, n, lengths.data(), table.data()))
        throw std::runtime_error("lengths do not form a code");
    Code code;
    code.lengths = lengths;
    code.bits.assign(lengths.size(), 0xFFFFFFFFu);
    for (std::size_t t = 0; t < table.size(); ++t) {
        const std::uint16_t sym = table[t];
        // 0xFFFF marks entries the builder left empty; a symbol with no entry keeps 0xFFFFFFFF.
        if (sym == 0xFFFF || code.bits[sym] != 0xFFFFFFFFu) continue;
        code.bits[sym] = static_cast<std::uint32_t>(t >> (tableBits - lengths[sym]));
    }
    return code;
}

void PutCodeLengths(BitWriter& out, const std::vector<std::uint8_t>& lengths) {
    // lo = 0 and U = 15: differences 0..14, symbol 15 for a run of zero differences.
    constexpr int kRun = 15;
    // The highest symbol index goes in 9 bits, so at most 512 symbols.
    out.Put(static_cast<std::uint32_t>(lengths.size() - 1), 9);
    out.Put(0, 4);
    out.Put(kRun, 4);
    // Sixteen pre-code symbols of 4 bits fill the code exactly, 16 × 1/16 = 1; each length is sent
    // in 3 bits.
    const std::vector<std::uint8_t> preLengths(16, 4);
    for (std::uint8_t l : preLengths)
        out.Put(l, 3);
    const Code pre = CodeFor(preLengths, 7);
    std::vector<int> diffs;
    int previous = 0;
    for (std::uint8_t l : lengths) {
        if (l > 14) throw std::runtime_error("length too large for this helper");
        // Each length goes as its difference from the previous one modulo 15, kept non-negative:
        // from 9 to 8 gives (-1 % 15 + 15) % 15 = 14.
        diffs.push_back(((l - previous) % kRun + kRun) % kRun);
        previous = l;
    }
    for (std::size_t i = 0; i < diffs.size();) {
        std::size_t run = 0;
        // The 4-bit count holds run - 4, so a run stops at 19 zeros.
        while (i + run < diffs.size() && diffs[i + run] == 0 && run < 19)
            ++run;
        // Shorter runs go out one difference at a time. Lengths 9, 9, 9, 9, 9 send difference 9,
        // then the run symbol with count 0.
        if (run >= 4) {
            out.Put(pre.bits[kRun], pre.lengths[kRun]);
            out.Put(static_cast<std::uint32_t>(run - 4), 4);
            i += run;
        } else {
            out.Put(pre.bits[diffs[i]], pre.lengths[diffs[i]]);
            ++i;
        }
    }
}

// A length-10 match at distance 300 sends length symbol 10 - 3 = 7.
unsigned BonusFor(std::uint32_t d) {
    return d <= 255 ? 2 : d <= 8191 ? 3 : 4;
}

void PutBlock(BitWriter& out, const std::vector<Token>& tokens, const BlockCodes& codes,
              int symbolCount) {
    PutCodeLengths(out, codes.mainLengths);
    PutCodeLengths(out, codes.lengthLengths);
    const Code main = CodeFor(codes.mainLengths, 11);
    const Code len = CodeFor(codes.lengthLengths, 11);
    // The count takes 15 bits, so a block holds at most 32767 symbols, the figure PackTokens cuts
    // at.
    out.Put(static_cast<std::uint32_t>(symbolCount < 0 ? tokens.size() : symbolCount), 15);
    auto putMain = [&](unsigned sym) { out.Put(main.bits.at(sym), main.lengths.at(sym)); };
    for (const Token& t : tokens) {
        unsigned bonus = 0;
        switch (t.kind) {
        case Token::Literal:
            putMain(t.value);
            continue;
        case Token::NewDistance: {
            // Distances 0 and 1 are their own class; a larger d has class bit_width(d) and sends
            // the bits below its top bit: d = 6 gives class 3, main symbol 263 and extra bits 10.
            const unsigned k = t.value < 2 ? t.value : std::bit_width(t.value);
            putMain(260 + k);
            if (k >= 2) out.Put(t.value - (1u << (k - 1)), static_cast<int>(k - 1));
            bonus = BonusFor(t.value);
            break;
        }
        case Token::Repeat:
            // Recent-distance index e is main symbol 256 + e; indices 0 and 1 add 2 to the length,
            // higher ones 3.
            putMain(256 + t.value);
            bonus = t.value <= 1 ? 2 : 3;
            break;
        }
        // A length below its bonus wraps around as unsigned, and .at then throws, as it does for
        // any value past the length code.
        const unsigned g = t.length - bonus;
        out.Put(len.bits.at(g), len.lengths.at(g));
    }
}

// Every block uses the default codes; no tokens give only Finish's two zero words.
Bytes PackTokens(const std::vector<Token>& tokens) {
    BitWriter out;
    constexpr std::size_t kPerBlock = 32767;
    for (std::size_t i = 0; i < tokens.size(); i += kPerBlock) {
        const std::size_t end = std::min(tokens.size(), i + kPerBlock);
        PutBlock(out, std::vector<Token>(tokens.begin() + i, tokens.begin() + end));
    }
    return out.Finish();
}

static void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
static void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The check is the low 16 bits of the CRC over type, flags and the rest, and the size counts those
// same bytes: 3 bytes after the flags give size 6 and a 10-byte block.
Bytes Block(std::uint8_t type, std::uint16_t flags, const Bytes& afterFlags) {
    Bytes header{type};
    Put16(header, flags);
    header.insert(header.end(), afterFlags.begin(), afterFlags.end());
    Bytes out;
    Put16(out, ace::Crc32Update(ace::kCrcStart, header.data(), header.size()) & 0xFFFF);
    Put16(out, static_cast<std::uint32_t>(header.size()));
    out.insert(out.end(), header.begin(), header.end());
    return out;
}

Bytes ArchiveHeader(std::uint16_t flags, std::uint8_t volume) {
    Bytes rest = FromText("**ACE**");
    rest.insert(rest.end(), {10, 12, 1, volume});
    Put32(rest, 0x5A8C6000);       // creation time
    rest.insert(rest.end(), 8, 0); // reserved
    rest.push_back(0);             // no verification text
    return Block(0, flags, rest);
}

// The fixed fields take 31 bytes, so the size is 31 plus the name length: "file.bin" gives 39 and
// a 43-byte block, then the data area outside the check. A nonzero claimedPackedSize lets a test
// make the header disagree with that data.
Bytes Member(const MemberSpec& member) {
    Bytes rest;
    Put32(rest, member.claimedPackedSize ? member.claimedPackedSize
                                         : static_cast<std::uint32_t>(member.data.size()));
    Put32(rest, member.unpackedSize);
    Put32(rest, 0x5A8C6000);
    Put32(rest, member.attributes);
    Put32(rest, member.crc);
    rest.push_back(member.type);
    rest.push_back(3);
    Put16(rest, member.parameter);
    Put16(rest, 0);
    Put16(rest, static_cast<std::uint32_t>(member.name.size()));
    rest.insert(rest.end(), member.name.begin(), member.name.end());
    Bytes out = Block(1, member.flags, rest);
    out.insert(out.end(), member.data.begin(), member.data.end());
    return out;
}

// CRC and unpacked size describe content; with no tokens the member is stored as type 0 with
// content as its data.
MemberSpec PackedMember(const Bytes& content, const std::vector<Token>& tokens,
                        std::uint16_t flags) {
    MemberSpec member;
    member.flags = flags;
    member.unpackedSize = static_cast<std::uint32_t>(content.size());
    member.crc = CrcOf(content);
    member.type = tokens.empty() ? 0 : 1;
    member.data = tokens.empty() ? content : PackTokens(tokens);
    return member;
}

std::uint32_t CrcOf(const Bytes& bytes) {
    return ace::Crc32Update(ace::kCrcStart, bytes.data(), bytes.size());
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

} // namespace acetest

namespace acetest {

// m is reused and copied into the result by push_back; its output and chunks are emptied before
// each decode, so chunks records how the walker split that member's output.
WalkResult WalkAll(const Bytes& archive) {
    WalkResult result;
    ace::MemorySource source(archive);
    ace::ArchiveWalker walker(source, 0, archive.size());
    result.opened = walker.Open();
    if (!result.opened) {
        result.openMessage = walker.Message();
        return result;
    }
    WalkedMember m;
    while (walker.NextMember(m.info)) {
        m.output.clear();
        m.chunks.clear();
        m.outcome = walker.DecodeMember([&](const std::uint8_t* p, std::size_t n) {
            m.output.insert(m.output.end(), p, p + n);
            m.chunks.push_back(n);
        });
        result.members.push_back(m);
    }
    result.endMessage = walker.Message();
    return result;
}

// Each spec is copied in the loop, so adding 0x8000 for a solid archive leaves the caller's list
// untouched; the header then gets 0x9000 instead of 0x1000.
Bytes ArchiveOf(const std::vector<MemberSpec>& members, bool solid) {
    Bytes out = ArchiveHeader(solid ? 0x9000 : 0x1000);
    for (MemberSpec m : members) {
        if (solid) m.flags |= 0x8000;
        const Bytes block = Member(m);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

} // namespace acetest
