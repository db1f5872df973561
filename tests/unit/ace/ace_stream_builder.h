// Test helpers that build packed member data and archives by hand: a bit writer in the decoder's
// word order, code lengths sent through the pre-code as the decoder reads them, symbol-level
// block encoding, and block headers with correct checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace acetest {

using Bytes = std::vector<std::uint8_t>;

// Bits are packed from the most significant end of little-endian 32-bit words.
class BitWriter {
public:
    void Put(std::uint32_t value, int bits);
    // The words written so far plus `padWords` zero words (the decoder looks one word ahead).
    Bytes Finish(int padWords = 2) const;

private:
    std::vector<std::uint32_t> words_;
    int used_ = 32; // bits used in the last word
};

// The code the decoder assigns to each symbol for the given lengths (after its own adjustments,
// e.g. a lone symbol is sent with one bit).
struct Code {
    std::vector<std::uint32_t> bits;
    std::vector<std::uint8_t> lengths;
};
Code CodeFor(std::vector<std::uint8_t> lengths, int tableBits);

// Sends lengths for symbols 0..lengths.size()-1 as the decoder reads them (all lengths <= 14).
void PutCodeLengths(BitWriter& out, const std::vector<std::uint8_t>& lengths);

struct Token {
    enum Kind { Literal, NewDistance, Repeat } kind = Literal;
    std::uint32_t value = 0; // the byte, the stored distance d, or the recent-distance index
    unsigned length = 0;     // the whole match length (bonus included)
    static Token Lit(std::uint8_t b) { return {Literal, b, 0}; }
    static Token Match(std::uint32_t d, unsigned len) { return {NewDistance, d, len}; }
    static Token Again(std::uint32_t e, unsigned len) { return {Repeat, e, len}; }
};

// One block: both codes, the symbol count and the symbols. Default codes give every main symbol
// 9 bits and every length symbol 8 bits.
struct BlockCodes {
    std::vector<std::uint8_t> mainLengths = std::vector<std::uint8_t>(283, 9);
    std::vector<std::uint8_t> lengthLengths = std::vector<std::uint8_t>(256, 8);
};
void PutBlock(BitWriter& out, const std::vector<Token>& tokens, const BlockCodes& codes = {},
              int symbolCount = -1 /* -1: the token count */);
// Packs tokens into as many blocks as needed.
Bytes PackTokens(const std::vector<Token>& tokens);

// The bonus the decoder adds to a length symbol for a new distance d.
unsigned BonusFor(std::uint32_t d);

// Whole blocks with their header check and size.
Bytes Block(std::uint8_t type, std::uint16_t flags, const Bytes& afterFlags);
Bytes ArchiveHeader(std::uint16_t flags = 0x1000, std::uint8_t volume = 0);

struct MemberSpec {
    std::string name = "file.bin";
    std::uint16_t flags = 0x0001;
    std::uint8_t type = 1;
    std::uint16_t parameter = 10;
    std::uint32_t attributes = 0x20;
    std::uint32_t unpackedSize = 0;
    std::uint32_t crc = 0;
    Bytes data;
    std::uint32_t claimedPackedSize = 0; // nonzero: the header says this instead of data's size
};
// A member header block followed by its data area.
Bytes Member(const MemberSpec& member);
// A member holding `content`, packed from `tokens` (or stored when `tokens` is empty).
MemberSpec PackedMember(const Bytes& content, const std::vector<Token>& tokens,
                        std::uint16_t flags = 0x0001);

std::uint32_t CrcOf(const Bytes& bytes);
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes FromText(const std::string& text);

} // namespace acetest

#include "ace/archive_walker.h"

namespace acetest {

struct WalkedMember {
    ace::MemberInfo info;
    ace::DecodeOutcome outcome;
    Bytes output;
    std::vector<std::size_t> chunks;
};
struct WalkResult {
    bool opened = false;
    std::string openMessage;
    std::vector<WalkedMember> members;
    std::string endMessage; // empty when the archive ended cleanly
};
// Opens `archive`, then lists and decodes every member.
WalkResult WalkAll(const Bytes& archive);
// An archive of the given members behind an archive header.
Bytes ArchiveOf(const std::vector<MemberSpec>& members, bool solid);

} // namespace acetest
