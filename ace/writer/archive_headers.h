// The byte layout of the archive header and the member headers, with their header checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ace {

constexpr std::uint16_t kArchiveFlagVerification = 0x1000;
constexpr std::uint16_t kArchiveFlagSolid = 0x8000;
constexpr std::uint16_t kMemberFlagData = 0x0001;
constexpr std::uint16_t kMemberFlagSolid = 0x8000;
constexpr std::uint8_t kTypeStored = 0;
constexpr std::uint8_t kTypeLz77 = 1;
constexpr std::uint8_t kQualityNormal = 3;
constexpr std::uint16_t kParameter1MiB = 10; // dictionary 2^(10 + 10)

void AppendArchiveHeader(std::vector<std::uint8_t>& out, bool solid, std::uint32_t created);

struct MemberHeaderFields {
    std::string name;
    std::uint16_t flags = kMemberFlagData;
    std::uint32_t packedSize = 0, unpackedSize = 0, dosDateTime = 0, attributes = 0, crc = 0;
    std::uint8_t type = kTypeStored, quality = kQualityNormal;
    std::uint16_t parameter = kParameter1MiB;
};

void AppendMemberHeader(std::vector<std::uint8_t>& out, const MemberHeaderFields& fields);

} // namespace ace
