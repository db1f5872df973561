// The numbers of the archive format that the reader, the decoder and the writer all rely on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ace {

// Block types and flags.
inline constexpr std::uint8_t kBlockArchive = 0;
inline constexpr std::uint8_t kBlockMember = 1;
inline constexpr std::uint16_t kFlagData = 0x0001;
inline constexpr std::uint16_t kFlagComment = 0x0002;
inline constexpr std::uint16_t kArchiveMultiVolume = 0x0800;
inline constexpr std::uint16_t kArchiveVerified = 0x1000;
inline constexpr std::uint16_t kArchiveSolid = 0x8000;
inline constexpr std::uint16_t kMemberContinued = 0x2000;
inline constexpr std::uint16_t kMemberEncrypted = 0x4000;
inline constexpr std::uint16_t kMemberSolid = 0x8000;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;

// Compression types of a member.
inline constexpr std::uint8_t kTypeStored = 0;
inline constexpr std::uint8_t kTypeLz77 = 1;

inline constexpr std::size_t kHeaderKept = 2039; // header bytes kept behind check and size
inline constexpr std::size_t kScratchSize = 1024;
inline constexpr std::size_t kChunkSize = 2048;
inline constexpr unsigned kMaxMatch = 259; // length symbol 255 plus the largest bonus
inline constexpr unsigned kLargestWindowBits = 20;

// The packed data is read as little-endian 32-bit words into a buffer of kBitWords words, which
// is refilled when the reader reaches word kRefillWord.
inline constexpr unsigned kBitWords = 1024;
inline constexpr unsigned kRefillWord = 1022;

// Alphabets: literals 0-255, repeat distances 256-259, new distance classes 260-282 on the main
// code; match lengths less their bonus on the length code.
inline constexpr int kMainSymbols = 283;
inline constexpr int kLengthSymbols = 256;
inline constexpr int kRepeatSymbolBase = 256;
inline constexpr int kDistanceSymbolBase = 260;
inline constexpr int kPreSymbols = 16;

// Table widths: both block codes use 11-bit tables (so 11 is also their longest code), the
// pre-code a 7-bit one.
inline constexpr int kTableBits = 11;
inline constexpr int kPreTableBits = 7;

inline constexpr int kMaxBlockSymbols = 32767; // the block symbol count is a 15-bit field
inline constexpr int kMaxLengthSymbol = 255;

} // namespace ace
