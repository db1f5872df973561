/*
 * Checks the CRC-32 entry points against a plain table-driven reference. The register keeps no
 * final inversion, and each method takes a start register and returns or updates the new one.
 * Folded and wide methods exist only where the processor allows them, so they are compared only
 * when they report success.
 */
#include "ace/crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Reflected table CRC one byte at a time, with no inversion before or after, so any register can
// be carried in.
std::uint32_t ByteAtATime(std::uint32_t reg, const std::vector<unsigned char>& bytes) {
    const std::uint32_t* table = ace::Crc32Table();
    for (unsigned char b : bytes)
        reg = table[(reg ^ b) & 0xFF] ^ (reg >> 8);
    return reg;
}

TEST(Crc32, AbcKeepsTheRegisterWithoutFinalInversion) {
    EXPECT_EQ(ace::Crc32Update(ace::kCrcStart, "abc", 3), 0xCADBBE3Du);
    // The complement of the register is the common CRC-32 value of "abc".
    EXPECT_EQ(~ace::Crc32Update(ace::kCrcStart, "abc", 3), 0x352441C2u);
    EXPECT_EQ(ace::Crc32Update(ace::kCrcStart, "abc", 3) & 0xFFFF, 0xBE3Du);
    // Empty input leaves the register unchanged.
    EXPECT_EQ(ace::Crc32Update(ace::kCrcStart, "", 0), ace::kCrcStart);
}

// Every method against the byte table: each length up to 600 (the folded paths' lanes and
// tails, narrow and wide), a few large ones, and a register carried over from earlier bytes.
TEST(Crc32, EveryMethodMatchesTheByteTable) {
    std::mt19937 rng(7);
    std::vector<unsigned char> data(70000);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    std::vector<std::size_t> lengths;
    for (std::size_t len = 0; len <= 600; ++len)
        lengths.push_back(len);
    for (std::size_t len : {1023u, 2047u, 4096u, 65537u, 70000u})
        lengths.push_back(len);
    for (std::size_t len : lengths) {
        // For example, length 65537 starts at offset 3. The count clip keeps offset plus count
        // inside the 70000 bytes.
        const std::size_t offset = len % 7; // unaligned starts too
        const std::size_t count = std::min(len, data.size() - offset);
        const std::vector<unsigned char> part(data.begin() + offset, data.begin() + offset + count);
        // Odd lengths start from kCrcStart and even ones from a random register, as if bytes came
        // before.
        const std::uint32_t start = len % 2 ? ace::kCrcStart : static_cast<std::uint32_t>(rng());
        const std::uint32_t expect = ByteAtATime(start, part);
        EXPECT_EQ(ace::Crc32Update(start, part.data(), count), expect) << len;
        EXPECT_EQ(ace::Crc32UpdateSliced(start, part.data(), count), expect) << len;
        std::uint32_t folded = start;
        // A false return means this method is unavailable here, so the register is not compared.
        if (ace::Crc32UpdateFolded(folded, part.data(), count)) {
            EXPECT_EQ(folded, expect) << len;
        }
        std::uint32_t wide = start;
        if (ace::Crc32UpdateWide(wide, part.data(), count)) {
            EXPECT_EQ(wide, expect) << len;
        }
        // Two calls split at a third of the input must match one call, so the register carries
        // over between calls.
        const std::size_t cut = count / 3;
        const std::uint32_t split = ace::Crc32Update(start, part.data(), cut);
        EXPECT_EQ(ace::Crc32Update(split, part.data() + cut, count - cut), expect) << len;
    }
}

} // namespace
