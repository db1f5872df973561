// SYSLEVEL files: a 37-byte header whose last four bytes give the offset of a 128-byte data record;
// the record holds the version byte (offset 3) and the current service level text (offset 7, eight
// characters, FixPak number from its fifth character on, e.g. "XR04015" for FixPak 15).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace machine {

constexpr std::size_t kSyslevelHeaderSize = 37;
constexpr std::size_t kSyslevelRecordSize = 128;
constexpr std::uint8_t kSyslevelWarp3 = 0x30;
constexpr std::uint8_t kSyslevelWarp4 = 0x40;

struct SyslevelInfo {
    std::uint8_t version = 0;
    int fixpak = 0;
};

// The bytes of a SYSLEVEL file for the given version byte and FixPak number.
std::vector<std::uint8_t> BuildSyslevel(std::uint8_t version, int fixpak, const std::string& name);

// Reads the version byte and FixPak number back; nothing when the bytes are too short.
std::optional<SyslevelInfo> ParseSyslevel(const std::vector<std::uint8_t>& bytes);

// The same from a host file; nothing when it is missing, too short, or not a regular file (a
// folder or a FIFO in its place never throws or blocks).
std::optional<SyslevelInfo> ReadSyslevelFile(const std::filesystem::path& hostFile);

} // namespace machine
