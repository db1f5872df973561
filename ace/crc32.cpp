#include "crc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace ace {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

struct CrcTables {
    // t[0] is the classic table; t[k][v] is v's effect pushed through k further zero bytes.
    std::array<std::array<std::uint32_t, 256>, 16> t{};

    constexpr CrcTables() {
        for (std::uint32_t v = 0; v < 256; ++v) {
            std::uint32_t c = v;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
            t[0][v] = c;
        }
        for (int k = 1; k < 16; ++k)
            for (std::uint32_t v = 0; v < 256; ++v)
                t[k][v] = (t[k - 1][v] >> 8) ^ t[0][t[k - 1][v] & 0xFF];
    }
};

constexpr CrcTables kTables;

} // namespace

const std::uint32_t* Crc32Table() {
    return kTables.t[0].data();
}

std::uint32_t Crc32Update(std::uint32_t reg, const void* bytes, std::size_t count) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    const auto& t = kTables.t;
    auto word = [](const unsigned char* q) {
        std::uint32_t v;
        std::memcpy(&v, q, 4);
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
        return v;
    };
    while (count >= 16) {
        const std::uint32_t a = word(p) ^ reg, b = word(p + 4), c = word(p + 8), d = word(p + 12);
        reg = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
        p += 16;
        count -= 16;
    }
    while (count--)
        reg = t[0][(reg ^ *p++) & 0xFF] ^ (reg >> 8);
    return reg;
}

} // namespace ace
