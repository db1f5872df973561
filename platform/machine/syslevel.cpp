#include "syslevel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace machine {
namespace {

constexpr std::size_t kRecordOffsetField = 33;
constexpr std::size_t kVersionInRecord = 3;
constexpr std::size_t kLevelInRecord = 7;
constexpr std::size_t kLevelLength = 8;
constexpr std::size_t kPreviousLevelInRecord = 15;
constexpr std::size_t kNameInRecord = 23;
constexpr std::size_t kNameLength = 80;

void PutText(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text,
             std::size_t room) {
    std::memcpy(bytes.data() + at, text.data(), std::min(text.size(), room));
}

} // namespace

std::vector<std::uint8_t> BuildSyslevel(std::uint8_t version, int fixpak, const std::string& name) {
    std::vector<std::uint8_t> bytes(kSyslevelHeaderSize + kSyslevelRecordSize, 0);
    bytes[0] = 0xFF;
    bytes[1] = 0xFF;
    PutText(bytes, 2, "SYSLEVEL", 8);
    bytes[15] = 1; // layout version of the table
    const std::uint32_t recordOffset = kSyslevelHeaderSize;
    for (int i = 0; i < 4; ++i)
        bytes[kRecordOffsetField + i] = static_cast<std::uint8_t>(recordOffset >> (8 * i));

    std::uint8_t* record = bytes.data() + recordOffset;
    record[0] = 0x00; // system id, little endian
    record[1] = 0x10;
    record[2] = 1; // edition
    record[kVersionInRecord] = version;
    char level[16];
    std::snprintf(level, sizeof level, "XR0%u%03d", (version >> 4) & 0x0F,
                  fixpak < 0 ? 0 : (fixpak > 999 ? 999 : fixpak));
    PutText(bytes, recordOffset + kLevelInRecord, level, kLevelLength - 1);
    PutText(bytes, recordOffset + kPreviousLevelInRecord, level, kLevelLength - 1);
    PutText(bytes, recordOffset + kNameInRecord, name, kNameLength - 1);
    return bytes;
}

std::optional<SyslevelInfo> ParseSyslevel(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < kSyslevelHeaderSize) return std::nullopt;
    std::uint32_t offset = 0;
    for (int i = 0; i < 4; ++i)
        offset |= std::uint32_t(bytes[kRecordOffsetField + i]) << (8 * i);
    if (offset > bytes.size() || bytes.size() - offset < kLevelInRecord + kLevelLength)
        return std::nullopt;
    SyslevelInfo info;
    info.version = bytes[offset + kVersionInRecord];
    char level[kLevelLength + 1] = {};
    std::memcpy(level, bytes.data() + offset + kLevelInRecord, kLevelLength);
    info.fixpak = static_cast<int>(std::strtol(level + 4, nullptr, 10));
    return info;
}

} // namespace machine
