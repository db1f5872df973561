// The archive's CRC-32: reflected polynomial 0xEDB88320, register started at 0xFFFFFFFF and
// kept as it ends, without the usual final inversion. For "abc" the register ends at 0xCADBBE3D.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ace {

constexpr std::uint32_t kCrcStart = 0xFFFFFFFFu;

// Continues `reg` over `count` bytes. Uses carry-less multiplication where the processor has it
// and the slicing method otherwise; the register it gives is the one the byte-at-a-time table
// update gives.
std::uint32_t Crc32Update(std::uint32_t reg, const void* bytes, std::size_t count);

// The two methods on their own, so that they can be checked against each other.
std::uint32_t Crc32UpdateSliced(std::uint32_t reg, const void* bytes, std::size_t count);
// False when this processor (or build) has no carry-less multiplication; `reg` is then unchanged.
bool Crc32UpdateFolded(std::uint32_t& reg, const void* bytes, std::size_t count);
// The folding four lanes at a time (AVX-512 with the wide carry-less multiplication); false,
// with `reg` unchanged, where the processor (or build) has no such instructions.
bool Crc32UpdateWide(std::uint32_t& reg, const void* bytes, std::size_t count);

// The byte-at-a-time reference table: entry v is v after eight shift-and-xor steps.
const std::uint32_t* Crc32Table();

} // namespace ace
