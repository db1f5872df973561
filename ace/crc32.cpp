#include "crc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace ace {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

struct CrcTables {
    // t[0] is the classic table; t[k][v] is v's effect pushed through k further zero bytes.
    std::array<std::array<std::uint32_t, 256>, 8> t{};

    constexpr CrcTables() {
        for (std::uint32_t v = 0; v < 256; ++v) {
            std::uint32_t c = v;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
            t[0][v] = c;
        }
        for (int k = 1; k < 8; ++k)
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
    while (count >= 8) {
        std::uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        if constexpr (std::endian::native == std::endian::big) {
            lo = __builtin_bswap32(lo);
            hi = __builtin_bswap32(hi);
        }
        lo ^= reg;
        reg = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        count -= 8;
    }
    while (count--)
        reg = t[0][(reg ^ *p++) & 0xFF] ^ (reg >> 8);
    return reg;
}

} // namespace ace
