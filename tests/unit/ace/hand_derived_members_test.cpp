// Packed members worked out bit by bit from the format, not made by our writer nor by the test
// stream builder: a fault that the writer and the decoder share cannot hide here.
//
// How the bits were derived. The packed data is little-endian 32-bit words read from the most
// significant bit. Each code is sent as: 9 bits n (symbols 0..n are described), 4 bits lo, 4 bits
// U, then U + 1 pre-code lengths of 3 bits. The pre-code's symbols 0..U-1 are differences modulo
// U from the previous value, symbol U a run of 4 + (next 4 bits) zero differences; a nonzero
// value v becomes the code length v + lo. Code lengths become codes by sorting (longest first)
// and filling the table shortest first, so that with all nonzero lengths distinct, as chosen
// here, the codes are simply: length 1 "0", length 2 "10", length 3 "110", and so on. After the
// main code and the length code come 15 bits of symbol count and the symbols. A new distance of
// class k >= 2 sends k - 1 extra bits after its symbol, d = 2^(k-1) + those bits, and copies
// from d + 1 bytes back; its length symbol follows, plus a bonus of 2 for d <= 255. Repeat entry
// 0 has bonus 2.
//
// The bytes below are the bits of each field in order, packed into words, with one zero word
// behind the last.
#include "ace_stream_builder.h"

#include <gtest/gtest.h>

namespace {

using namespace acetest;

// "abracadabra", literals only.
//
// Main code, n = 114 ('r'): 001110010, lo = 0: 0000, U = 6: 0110.
// Code lengths wanted: a (97) 1, b (98) 2, c (99) 4, d (100) 5, r (114) 3, all others 0. As
// differences modulo 6: 97 zeros, then +1 +1 +2 +1 (a b c d), +1 (back to 0 at 101), 12 zeros,
// +3 (r).
// Pre-code lengths for its symbols 0..6: 0 2 3 4 0 0 1, sent 000 010 011 100 000 000 001; so the
// run symbol 6 is "0", difference 1 "10", difference 2 "110", difference 3 "1110".
// 97 zeros = runs of 19, 19, 19, 19, 17, 4: 0 1111 (x4), 0 1101, 0 0000.
// Then 10 10 110 10 10, 12 zeros: 0 1000, then 1110.
// Main codes: a "0", b "10", r "110", c "1110", d "11110".
//
// Length code (unused; it must still be sent): n = 0: 000000000, lo 0000, U = 0: 0000, pre-code
// length 000. A code without any nonzero length gives its first symbol the whole table and one
// bit: "0", and with U = 0 that symbol is the run symbol: 0000 (4 zeros, cut at n).
//
// Count 11: 000000000001011. Symbols a b r a c a d a b r a:
// 0 10 110 0 1110 0 11110 0 10 110 0.
//
// 152 bits in all.
const Bytes kAbracadabra = {0xE0, 0x04, 0x03, 0x39, 0xDA, 0x7B, 0xEF, 0x05, 0x00, 0x8E, 0xD4, 0x0A,
                            0x0B, 0x00, 0x00, 0x00, 0x00, 0x2C, 0xCF, 0x59, 0x00, 0x00, 0x00, 0x00};

// "abcXabcYabcZ": four literals, a copy at a new distance, a literal, a repeat of that distance,
// a literal.
//
// Main code, n = 262 (new distance class 2): 100000110, lo 0000, U = 9: 1001.
// Code lengths wanted: a 1, b 2, c 3, repeat entry 0 (256) 4, distance class 2 (262) 5,
// X (88) 6, Y (89) 7, Z (90) 8; all others 0. As differences modulo 9: 88 zeros, +6 +1 +1 (X Y
// Z), +1 (back to 0 at 91), 5 zeros, +1 +1 +1 (a b c), +6 (back to 0 at 100), 155 zeros, +4
// (256), +5 (back to 0 at 257), 4 zeros, +5 (262).
// Pre-code lengths for its symbols 0..9: 0 2 0 0 5 4 3 0 0 1, sent 000 010 000 000 101 100 011
// 000 000 001: run symbol 9 "0", difference 1 "10", 6 "110", 5 "1110", 4 "11110".
// 88 zeros = runs of 19 x4 and 12: 0 1111 (x4), 0 1000. Then 110 10 10 10, 5 zeros: 0 0001,
// 10 10 10 110, 155 zeros = runs of 19 x7, 18, 4: 0 1111 (x7), 0 1110, 0 0000, then 11110 1110,
// 4 zeros: 0 0000, then 1110.
// Main codes: a "0", b "10", c "110", repeat 0 "1110", class 2 "11110", X "111110",
// Y "1111110", Z "11111110".
//
// Length code, n = 1: 000000001, lo 0000, U = 2: 0010, pre-code lengths 1 2 0: 001 010 000
// (difference 0 "0", difference 1 "10"). Lengths 0, 1: 0 10. A code with one used symbol gives
// it one bit: length symbol 1 is "0".
//
// Count 8: 000000000001000. Symbols:
//   a b c X:                   0 10 110 111110
//   class 2, extra bit 1 (d = 2 + 1 = 3, copy from 4 back), length symbol 1 + bonus 2 = 3:
//                              11110 1 0                    -> "abc"
//   Y:                         1111110
//   repeat entry 0 (d = 3), length symbol 1 + bonus 2 = 3:
//                              1110 0                       -> "abc"
//   Z:                         11111110
//
// 241 bits in all.
const Bytes kAbcXabcYabcZ = {0x05, 0x84, 0x04, 0x83, 0xBD, 0xF7, 0x02, 0x8C, 0xAC,
                             0x06, 0xD5, 0xE8, 0x7B, 0xEF, 0xBD, 0xF7, 0x38, 0x70,
                             0x0F, 0xDC, 0x40, 0x50, 0x04, 0x02, 0xD7, 0xFB, 0x16,
                             0x02, 0x00, 0x00, 0x7F, 0xEE, 0x00, 0x00, 0x00, 0x00};

struct HandMember {
    const char* text;
    const Bytes* packed;
    std::uint32_t crc; // the complement of the common CRC-32 of the text
};

TEST(HandDerivedMembers, DecodeToTheirText) {
    const HandMember cases[] = {
        {"abracadabra", &kAbracadabra, 0xE8150648},
        {"abcXabcYabcZ", &kAbcXabcYabcZ, 0x7A934812},
    };
    for (const HandMember& c : cases) {
        SCOPED_TRACE(c.text);
        const Bytes text = FromText(c.text);
        MemberSpec member;
        member.unpackedSize = static_cast<std::uint32_t>(text.size());
        member.crc = c.crc;
        member.data = *c.packed;
        for (const bool solid : {false, true}) {
            const WalkResult r = WalkAll(ArchiveOf({member}, solid));
            ASSERT_TRUE(r.opened) << r.openMessage;
            ASSERT_EQ(r.members.size(), 1u);
            EXPECT_EQ(r.members[0].outcome.error, 0) << r.members[0].outcome.message;
            EXPECT_TRUE(r.members[0].outcome.crcOk);
            EXPECT_EQ(std::string(r.members[0].output.begin(), r.members[0].output.end()), c.text);
        }
    }
}

} // namespace
