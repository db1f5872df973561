// The extractor's one state: the package being read, the last block header, the archive and
// member fields taken from it, the dictionary window, the bit reader and the code tables.
// The extraction driver holds one instance per run and resets it before every package.
#pragma once

#include "ace/format_constants.h"
#include "ace/package_stream.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace ace {

enum ExtractError : int {
    ErrNone = 0,
    ErrNoMemory = 1,
    ErrRead = 6,
    ErrWrite = 7,
    ErrUnsupported = 10,
    ErrUserBreak = 255,
};

// The error word: set by the reader and decoder, and possibly by an interrupt handler or another
// thread at any moment, so every access is one atomic load or store.
class ErrorWord {
public:
    ErrorWord(int value = ErrNone) : value_(value) {}
    ErrorWord(const ErrorWord& other) : value_(static_cast<int>(other)) {}
    ErrorWord& operator=(const ErrorWord& other) { return *this = static_cast<int>(other); }
    ErrorWord& operator=(int value) {
        value_.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator int() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> value_;
};

// Where the bit reader stands in its buffer. `bits` holds the stream's next bits from its top bit
// down, `available` of them valid; the bytes of the buffer from `next` on have not come in yet.
// Below the valid bits stand either zeros or the bits that follow them, so topping up can OR the
// next bytes in without clearing first.
struct BitCursor {
    std::uint64_t bits = 0;
    std::int32_t available = 0;    // 0..63
    std::int32_t next = 0;         // byte of the stream buffer that comes in next
    std::uint16_t loadedBytes = 0; // bytes of the buffer that the last fills brought in

    // Bits of the buffer consumed so far: I * 32 + O.
    std::uint32_t Consumed() const { return static_cast<std::uint32_t>(8 * next - available); }
    int WordIndex() const { return static_cast<int>(Consumed() / 32); }
    int BitOffset() const { return static_cast<int>(Consumed() % 32); }
};

// One block code as the symbol loop reads it: entries of the symbol (above kEntrySkipBits) and the
// bits decoding it consumes (below: its code, and a new distance's distance bits behind it),
// looked up by the top `64 - lookupShift` bits of the cursor.
// A complete code gets a table only as deep as its longest code; the rest stays unused. Six bits
// for the count: a 64-bit shift by the whole entry shifts by the count alone, so the symbol loop
// consumes without masking the count out first.
inline constexpr unsigned kEntrySkipBits = 6;
// Entries behind the table that its filling may write (eight a step) and that are never read.
inline constexpr std::size_t kEntriesBehind = 7;
struct BlockCode {
    std::array<std::uint16_t, (1 << kTableBits) + kEntriesBehind> entries{};
    int lookupShift = 64 - kTableBits;
};

// The last block header: check and size, then at most kHeaderKept header bytes.
struct HeaderRecord {
    std::array<std::uint8_t, 4 + kHeaderKept> bytes{};
    std::uint16_t check = 0;
    std::uint16_t size = 0; // header bytes behind the size field
    std::size_t kept = 0;   // of them, how many are in `bytes` (from index 4)
    std::uint8_t type = 0;
    std::uint16_t flags = 0;
};

struct ArchiveInfo {
    bool solid = false;
    bool multiVolume = false;
    std::uint8_t volume = 0;
    std::uint16_t flags = 0;
    std::uint32_t created = 0;
};

struct MemberFields {
    std::uint32_t packedSize = 0;
    std::uint32_t unpackedSize = 0;
    std::uint32_t dosDateTime = 0;
    std::uint32_t attributes = 0;
    std::uint32_t crc = 0;
    std::uint8_t compressionType = 0;
    std::uint8_t quality = 0;
    std::uint16_t parameter = 0;
    std::uint16_t flags = 0;
    std::string name;
};

// Bytes behind the window that a copy may write into (and read back) without wrapping.
inline constexpr std::size_t kWindowSlack = 64;

// Gives the window back as it came (see ace/window_memory.h).
struct FreeWindow {
    void (*release)(std::uint8_t* bytes, std::size_t size) = nullptr;
    std::size_t size = 0;
    void operator()(std::uint8_t* bytes) const { release(bytes, size); }
};

struct ExtractorState {
    // Called with the full text of every error the reader and decoder report.
    std::function<void(const std::string& text)> reportError;

    PackageStream stream;
    ErrorWord extractError;

    // Reader.
    HeaderRecord header;
    ArchiveInfo archiveInfo;
    MemberFields member;
    std::uint32_t dataBytesLeft = 0;
    std::array<std::uint8_t, kScratchSize> scratch{};

    // Window: 2^B bytes, then kWindowSlack bytes that copies may write past the end.
    std::unique_ptr<std::uint8_t[], FreeWindow> window;
    int windowBits = 0; // B; 0 while no window is allocated
    std::uint32_t windowMask = 0;
    std::uint32_t position = 0; // P
    bool firstMember = false;
    // Every window byte from here on has never been written (2^B + kWindowSlack once the writing
    // has gone round): a copy may spill over such bytes without putting them back.
    std::uint32_t windowUnwrittenFrom = 0;
    // The window bytes a chunk may write over, as they stood before it (or only those behind its
    // target, where its last copy may spill): copies spill past their end, and a copy from nearly
    // a window back may read what they spilled over.
    std::array<std::uint8_t, kChunkSize + kMaxMatch + kWindowSlack> windowAhead{};

    // Bit reader: the packed bytes as read, little-endian 32-bit words; the same words with their
    // bytes in the order their bits are consumed, plus 8 bytes that a load may touch but whose bits
    // are never used; and the cursor over them (moved only by the functions of ace/bit_reader.h).
    alignas(8) std::array<std::uint8_t, kBitWords * 4> bitBytes{};
    alignas(8) std::array<std::uint8_t, kBitWords * 4 + 8> bitStream{};
    BitCursor bits;

    // Member progress.
    std::int32_t remaining = 0; // R
    std::uint32_t memberCrc = 0;
    int produced = 0;
    int target = 0;

    // Block.
    std::int16_t blockSymbolsLeft = 0;
    // The block's two codes and the lengths per symbol.
    BlockCode mainCode;
    std::array<std::uint8_t, kMainSymbols> mainLengths{};
    BlockCode lengthCode;
    std::array<std::uint8_t, kLengthSymbols> lengthLengths{};
    // The pre-code of the code being read: its lengths (its 7-bit table is the first entries of
    // the code's, as ReadCodeLengths keeps it).
    std::array<std::uint8_t, kPreSymbols> preLengths{};
    // The most recent distance first.
    std::array<std::uint32_t, 4> recentDistances{};

    // Sorting space: (length, symbol) pairs plus one terminating zero length.
    std::array<std::uint8_t, kMainSymbols + 1> sortLengths{};
    std::array<std::uint16_t, kMainSymbols + 1> sortSymbols{};

    // Reports `text` through the hook, if one is set.
    void Report(const std::string& text) const {
        if (reportError) reportError(text);
    }
};

// Returns the state to its start value, keeping the error hook, the archive info and the stream.
void ResetExtractionState(ExtractorState& state);

} // namespace ace
