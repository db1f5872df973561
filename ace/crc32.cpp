#include "crc32.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#if __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#else
#include <cpuid.h>
#endif
#define KV_CRC_FOLDING 1
#endif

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

std::uint32_t Crc32UpdateSliced(std::uint32_t reg, const void* bytes, std::size_t count) {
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
    if (count >= 8) {
        const std::uint32_t a = word(p) ^ reg, b = word(p + 4);
        reg = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^
              t[3][b & 0xFF] ^ t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
        p += 8;
        count -= 8;
    }
    while (count--)
        reg = t[0][(reg ^ *p++) & 0xFF] ^ (reg >> 8);
    return reg;
}

namespace {

#if KV_CRC_FOLDING
// Folding: 128-bit lanes of the message are multiplied (carry-less) by x^k mod P for the distance
// they move, which keeps the remainder unchanged. Constants are those powers, bit-reflected and
// shifted by one for the reflected product; the register enters the first lane, and the last
// lane, sixteen bytes long, is finished by the table with a zero register.
constexpr std::uint32_t PowerModP(unsigned e) {
    std::uint64_t r = 1;
    for (unsigned i = 0; i < e; ++i) {
        r <<= 1;
        if (r >> 32) r ^= 0x104C11DB7u;
    }
    return static_cast<std::uint32_t>(r);
}

constexpr std::uint64_t FoldConstant(unsigned e) {
    std::uint32_t v = PowerModP(e), reflected = 0;
    for (int i = 0; i < 32; ++i)
        if (v >> i & 1) reflected |= 1u << (31 - i);
    return std::uint64_t{reflected} << 1;
}

__attribute__((target("pclmul"))) inline __m128i Fold(__m128i lane, __m128i k, __m128i next) {
    const __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul"))) std::uint32_t
FoldedUpdate(std::uint32_t reg, const unsigned char* p, std::size_t count) {
    // Lanes four apart (512 bits), then one apart (128 bits).
    const __m128i by4 = _mm_set_epi64x(static_cast<long long>(FoldConstant(512 - 32)),
                                       static_cast<long long>(FoldConstant(512 + 32)));
    const __m128i by1 = _mm_set_epi64x(static_cast<long long>(FoldConstant(128 - 32)),
                                       static_cast<long long>(FoldConstant(128 + 32)));
    auto load = [](const unsigned char* q) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    };
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += 64;
    count -= 64;
    for (; count >= 64; p += 64, count -= 64) {
        x0 = Fold(x0, by4, load(p));
        x1 = Fold(x1, by4, load(p + 16));
        x2 = Fold(x2, by4, load(p + 32));
        x3 = Fold(x3, by4, load(p + 48));
    }
    __m128i x = Fold(Fold(Fold(x0, by1, x1), by1, x2), by1, x3);
    for (; count >= 16; p += 16, count -= 16)
        x = Fold(x, by1, load(p));
    alignas(16) unsigned char last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x);
    return Crc32UpdateSliced(Crc32UpdateSliced(0, last, 16), p, count);
}

// The C library surveys the processor before main; where it tells what it found, that answer
// costs nothing. Otherwise one CPUID leaf is asked, once, at the first long update (each CPUID
// traps to a hypervisor, which a short program's run feels). Every x86-64 processor has leaf 1,
// so its presence is not asked first.
bool HaveFolding() {
#if __has_include(<sys/platform/x86.h>)
    static const bool have = CPU_FEATURE_ACTIVE(PCLMULQDQ);
#else
    static const bool have = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        __cpuid(1, eax, ebx, ecx, edx);
        return (ecx & bit_PCLMUL) != 0;
    }();
#endif
    return have;
}
#else
bool HaveFolding() {
    return false;
}
#endif

// Below this the table is as quick.
constexpr std::size_t kFoldFrom = 64;

} // namespace

bool Crc32UpdateFolded(std::uint32_t& reg, const void* bytes, std::size_t count) {
#if KV_CRC_FOLDING
    if (!HaveFolding()) return false;
    const auto* p = static_cast<const unsigned char*>(bytes);
    reg = count >= kFoldFrom ? FoldedUpdate(reg, p, count) : Crc32UpdateSliced(reg, p, count);
    return true;
#else
    (void)reg, (void)bytes, (void)count;
    return false;
#endif
}

std::uint32_t Crc32Update(std::uint32_t reg, const void* bytes, std::size_t count) {
    if (count >= kFoldFrom && HaveFolding())
        Crc32UpdateFolded(reg, bytes, count);
    else
        reg = Crc32UpdateSliced(reg, bytes, count);
    return reg;
}

} // namespace ace
