// Reading an archive's blocks from the package: block headers with their check, the search for
// the archive header, and the data area of the current block.
#pragma once

#include "ace/extractor_state.h"

#include <cstddef>
#include <cstdint>

namespace ace {

// Reads the next block header (skipping the unread rest of the previous data area). True when
// its check passed. `report` is false only during the archive search: the type-specific fields
// are then taken even from a header whose check failed.
bool ReadBlockHeader(ExtractorState& state, bool report);

// Searches the first 64 KiB of the package for the archive header; fills `archiveInfo`.
bool FindArchiveHeader(ExtractorState& state);

// Rewinds and finds the archive header; on failure reports the invalid-archive message and
// rewinds again.
bool OpenArchive(ExtractorState& state);

// Reads the next bytes of the current block's data area, never more than `dataBytesLeft`.
std::size_t ReadMemberData(ExtractorState& state, std::uint8_t* buffer, std::size_t count);

inline std::uint16_t LoadLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace ace
