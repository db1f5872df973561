#include "ace/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::uint32_t ByteAtATime(std::uint32_t reg, const std::vector<unsigned char>& bytes) {
    const std::uint32_t* table = ace::Crc32Table();
    for (unsigned char b : bytes)
        reg = table[(reg ^ b) & 0xFF] ^ (reg >> 8);
    return reg;
}

TEST(Crc32, AbcKeepsTheRegisterWithoutFinalInversion) {
    EXPECT_EQ(ace::Crc32Update(ace::kCrcStart, "abc", 3), 0xCADBBE3Du);
    EXPECT_EQ(~ace::Crc32Update(ace::kCrcStart, "abc", 3), 0x352441C2u);
    EXPECT_EQ(ace::Crc32Update(ace::kCrcStart, "abc", 3) & 0xFFFF, 0xBE3Du);
    EXPECT_EQ(ace::Crc32Update(ace::kCrcStart, "", 0), ace::kCrcStart);
}

TEST(Crc32, SlicedUpdateMatchesTheByteTableAtEveryLengthAndSplit) {
    std::mt19937 rng(7);
    std::vector<unsigned char> data(300);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    for (std::size_t len = 0; len <= data.size(); len += 13) {
        std::vector<unsigned char> part(data.begin(), data.begin() + len);
        std::uint32_t expect = ByteAtATime(ace::kCrcStart, part);
        EXPECT_EQ(ace::Crc32Update(ace::kCrcStart, part.data(), len), expect) << len;
        std::size_t cut = len / 3;
        std::uint32_t split = ace::Crc32Update(ace::kCrcStart, part.data(), cut);
        EXPECT_EQ(ace::Crc32Update(split, part.data() + cut, len - cut), expect) << len;
    }
}

} // namespace
