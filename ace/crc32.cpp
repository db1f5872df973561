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
// The compiler's own intrinsics start some results from an undefined register and warn of it.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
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

// The same folding over 512-bit registers, where the processor multiplies four lanes at once:
// four registers 256 bytes apart, folded into one, whose four lanes end as above.
#define KV_CRC_WIDE_TARGET __attribute__((target("avx512f,avx512vl,avx512bw,vpclmulqdq,pclmul")))

KV_CRC_WIDE_TARGET inline __m512i FoldWide(__m512i lane, __m512i k, __m512i next) {
    const __m512i low = _mm512_clmulepi64_epi128(lane, k, 0x00);
    const __m512i high = _mm512_clmulepi64_epi128(lane, k, 0x11);
    return _mm512_ternarylogic_epi64(low, high, next, 0x96); // the three xored
}

// The constants of Fold for a move by `bits`, in each lane (worked out by the compiler: at run
// time the powers would cost more than the folding).
template <unsigned bits> KV_CRC_WIDE_TARGET inline __m512i WideConstants() {
    constexpr std::uint64_t kHigh = FoldConstant(bits - 32);
    constexpr std::uint64_t kLow = FoldConstant(bits + 32);
    return _mm512_broadcast_i32x4(
        _mm_set_epi64x(static_cast<long long>(kHigh), static_cast<long long>(kLow)));
}

KV_CRC_WIDE_TARGET inline __m512i LoadWide(const unsigned char* p) {
    return _mm512_loadu_si512(p);
}

KV_CRC_WIDE_TARGET std::uint32_t WideUpdate(std::uint32_t reg, const unsigned char* p,
                                            std::size_t count) {
    const __m512i by4 = WideConstants<4 * 512>();
    const __m512i by1 = WideConstants<512>();
    __m512i x0 = _mm512_xor_si512(LoadWide(p),
                                  _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(reg))));
    __m512i x1 = LoadWide(p + 64), x2 = LoadWide(p + 128), x3 = LoadWide(p + 192);
    p += 256;
    count -= 256;
    for (; count >= 256; p += 256, count -= 256) {
        x0 = FoldWide(x0, by4, LoadWide(p));
        x1 = FoldWide(x1, by4, LoadWide(p + 64));
        x2 = FoldWide(x2, by4, LoadWide(p + 128));
        x3 = FoldWide(x3, by4, LoadWide(p + 192));
    }
    __m512i x = FoldWide(FoldWide(FoldWide(x0, by1, x1), by1, x2), by1, x3);
    for (; count >= 64; p += 64, count -= 64)
        x = FoldWide(x, by1, LoadWide(p));
    // The four lanes of the last register, one after the other, as the narrow folding ends.
    constexpr std::uint64_t kLaneHigh = FoldConstant(128 - 32), kLaneLow = FoldConstant(128 + 32);
    const __m128i lane1 =
        _mm_set_epi64x(static_cast<long long>(kLaneHigh), static_cast<long long>(kLaneLow));
    __m128i y = _mm512_castsi512_si128(x);
    y = Fold(y, lane1, _mm512_extracti32x4_epi32(x, 1));
    y = Fold(y, lane1, _mm512_extracti32x4_epi32(x, 2));
    y = Fold(y, lane1, _mm512_extracti32x4_epi32(x, 3));
    for (; count >= 16; p += 16, count -= 16)
        y = Fold(y, lane1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    alignas(16) unsigned char last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), y);
    // The rest of the program may be built for the older instructions, which run slower while
    // the upper halves of the wide registers hold anything.
    _mm256_zeroupper();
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

bool HaveWideFolding() {
#if __has_include(<sys/platform/x86.h>)
    static const bool have = HaveFolding() && CPU_FEATURE_ACTIVE(VPCLMULQDQ) &&
                             CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512VL) &&
                             CPU_FEATURE_ACTIVE(AVX512BW);
    return have;
#else
    return false; // not asked: the wide path is for the processors the C library describes
#endif
}
#else
bool HaveFolding() {
    return false;
}
bool HaveWideFolding() {
    return false;
}
#endif

// Below this the table is as quick; from the second the wide folding is quicker still.
constexpr std::size_t kFoldFrom = 64;
constexpr std::size_t kWideFoldFrom = 256;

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

bool Crc32UpdateWide(std::uint32_t& reg, const void* bytes, std::size_t count) {
#if KV_CRC_FOLDING
    if (!HaveWideFolding()) return false;
    const auto* p = static_cast<const unsigned char*>(bytes);
    if (count >= kWideFoldFrom)
        reg = WideUpdate(reg, p, count);
    else
        Crc32UpdateFolded(reg, p, count);
    return true;
#else
    (void)reg, (void)bytes, (void)count;
    return false;
#endif
}

std::uint32_t Crc32Update(std::uint32_t reg, const void* bytes, std::size_t count) {
    if (count >= kWideFoldFrom && HaveWideFolding())
        Crc32UpdateWide(reg, bytes, count);
    else if (count >= kFoldFrom && HaveFolding())
        Crc32UpdateFolded(reg, bytes, count);
    else
        reg = Crc32UpdateSliced(reg, bytes, count);
    return reg;
}

} // namespace ace
