// The byte layout of the archive header and the member headers, with their header checks.
#pragma once

#include "ace/format_constants.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ace {

constexpr std::uint8_t kQualityNormal = 3;
constexpr std::uint16_t kParameter1MiB = 10; // dictionary 2^(10 + 10)

void AppendArchiveHeader(std::vector<std::uint8_t>& out, bool solid, std::uint32_t created);

struct MemberHeaderFields {
    std::string name;
    std::uint16_t flags = kFlagData;
    std::uint32_t packedSize = 0, unpackedSize = 0, dosDateTime = 0, attributes = 0, crc = 0;
    std::uint8_t type = kTypeStored, quality = kQualityNormal;
    std::uint16_t parameter = kParameter1MiB;
};

void AppendMemberHeader(std::vector<std::uint8_t>& out, const MemberHeaderFields& fields);

} // namespace ace
