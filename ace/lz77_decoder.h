// The member decoder: stored members and the LZ77 method with per-block codes, over one circular
// window that runs on across the members of a solid archive.
#pragma once

#include "ace/bit_reader.h"
#include "ace/extractor_state.h"

#include <cstddef>
#include <cstdint>

namespace ace {

// Allocates the window, halving from 2^largestBits until an allocation succeeds, and sets the
// first-member mark. False (with ErrNoMemory) when not even a small window can be had.
bool AllocateWindow(ExtractorState& state, int largestBits = kLargestWindowBits);

// Prepares the member whose header was just read; refuses encrypted members and dictionaries
// larger than the window.
void StartMember(ExtractorState& state);

// Fills `buffer` (kChunkSize bytes) with the member's next bytes and updates the member CRC;
// 0 ends the member.
std::size_t ReadMemberChunk(ExtractorState& state, std::uint8_t* buffer, std::size_t size);

// ReadMemberChunk without the copy where it can: the chunk's bytes where they stand, in the window
// (valid until the next call) or, where they run round its end, copied to `buffer`.
struct MemberChunk {
    const std::uint8_t* data;
    std::size_t size;
};
MemberChunk ReadMemberChunkInPlace(ExtractorState& state, std::uint8_t* buffer, std::size_t size);
// The same without the member CRC: the caller runs Crc32Update over the chunks' bytes in order. A
// chunk in the window stays as it is until the writing comes round the window again, so chunks
// that follow each other there can be taken in one update.
MemberChunk ReadMemberChunkInPlaceNoCrc(ExtractorState& state, std::uint8_t* buffer,
                                        std::size_t size);

// The symbol loop and the sort of the code lengths take the instructions of newer processors where
// they find them (the default); false keeps them to those every processor of the architecture
// has, as the tests check both.
void UseNewerInstructions(bool use);

// The pieces below are used by ReadMemberChunk; they are visible for the tests.
std::size_t DecodeChunk(ExtractorState& state, std::uint8_t* buffer, std::size_t size);
std::size_t CopyStored(ExtractorState& state, std::uint8_t* buffer, std::size_t size);
void DecodeSymbols(ExtractorState& state);
// Reads a block's two codes and its symbol count through `bits`. Returns the symbol count, or -1
// when a code cannot be built.
int ReadBlockTables(ExtractorState& state, BitCursor& bits);
// Reads one code into `lengths` and `code` (11 bits wide, or less when the code is complete).
// False when the code cannot be built.
bool ReadCodeLengths(ExtractorState& state, BitCursor& bits, BlockCode& code, std::uint8_t* lengths,
                     int maxSymbol);

// The state's own bit reader, for callers outside the symbol loop.
inline std::uint32_t PeekBits(const ExtractorState& state, int n) {
    return PeekBits(state.bits, n);
}
inline void SkipBits(ExtractorState& state, int n) {
    SkipBits(state, state.bits, n);
}

} // namespace ace
