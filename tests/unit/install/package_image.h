// Packages for the engine tests, written by our archive writer, and the payload that carries
// them behind a stand-in executable on the test machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackageMember {
    std::string name;
    std::string data;
    bool directory = false;
};

struct PackageSpec {
    std::vector<PackageMember> members;
    bool solid = false;
    bool store = false;
};

// 2004-06-28 07:10:00 as a DOS date (high half) and time (low half).
inline constexpr std::uint32_t kMemberDosTime =
    ((24u << 9 | 6u << 5 | 28u) << 16) | (7u << 11 | 10u << 5);

std::vector<std::uint8_t> BuildArchive(const PackageSpec& package);

// Offsets into an archive the writer made: the header of member `index` (counting members only)
// and the start of its data area.
std::size_t MemberHeaderOffset(const std::vector<std::uint8_t>& archive, std::size_t index);
std::size_t MemberDataOffset(const std::vector<std::uint8_t>& archive, std::size_t index);
// Recomputes the check of the block header at offset after a test changed its bytes.
void FixHeaderCheck(std::vector<std::uint8_t>& archive, std::size_t offset);

// A stand-in executable: filler, then per package its marker and archive.
std::vector<std::uint8_t> BuildPayload(const std::vector<std::vector<std::uint8_t>>& archives,
                                       const std::vector<std::size_t>& memberCounts);

// Support files (package 0, non-solid) and the product (package 1, solid) as the shipped
// installer carries them, with smaller contents.
PackageSpec SupportPackage();
PackageSpec MainPackage();
