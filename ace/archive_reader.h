// Reading an archive's blocks from the package: block headers with their check, the search for
// the archive header, and the data area of the current block.
#pragma once

#include "ace/byte_order.h"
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

} // namespace ace
