// The extractor's one state: the package being read, the last block header, the archive and
// member fields taken from it, the dictionary window, the bit reader and the code tables.
// The extraction driver holds one instance per run and resets it before every package.
#pragma once

#include "ace/format_constants.h"
#include "ace/package_stream.h"

#include <array>
#include <atomic>
#include <cstdint>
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

// Where the bit reader stands in its word buffer: words I and I + 1 as one 64-bit value shifted
// left by the bit offset O, so the 32-bit look-ahead is its upper half.
struct BitCursor {
    // Sixteen bytes, so that it travels in two registers through the refill.
    std::uint64_t bits = 0;
    std::int32_t available = 0;    // 64 - O: valid bits in `bits`, 33..64
    std::int16_t nextWord = 0;     // I + 2: the word that comes in next
    std::uint16_t loadedBytes = 0; // bytes of the buffer that the last fills brought in

    std::uint32_t LookAhead() const { return static_cast<std::uint32_t>(bits >> 32); }
    int WordIndex() const { return nextWord - 2; }
    int BitOffset() const { return 64 - available; }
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

    // Window.
    std::unique_ptr<std::uint8_t[]> window;
    int windowBits = 0; // B; 0 while no window is allocated
    std::uint32_t windowMask = 0;
    std::uint32_t position = 0; // P
    bool firstMember = false;

    // Bit reader: the packed bytes as little-endian 32-bit words, and the cursor over them
    // (moved only by the functions of ace/bit_reader.h).
    alignas(8) std::array<std::uint8_t, kBitWords * 4> bitBytes{};
    BitCursor bits;

    // Member progress.
    std::int32_t remaining = 0; // R
    std::uint32_t memberCrc = 0;
    int produced = 0;
    int target = 0;

    // Block.
    std::int16_t blockSymbolsLeft = 0;
    // The block's two codes, one table entry per lookup: the symbol in the low 9 bits, the bits
    // decoding it consume above them; and the lengths per symbol.
    std::array<std::uint16_t, 1 << kTableBits> mainEntries{};
    std::array<std::uint8_t, kMainSymbols> mainLengths{};
    std::array<std::uint16_t, 1 << kTableBits> lengthEntries{};
    std::array<std::uint8_t, kLengthSymbols> lengthLengths{};
    // The pre-code of the code being read: lengths and its 7-bit table of symbols.
    std::array<std::uint8_t, kPreSymbols> preLengths{};
    std::array<std::uint16_t, 1 << kPreTableBits> preTable{};
    std::array<std::uint32_t, 4> recentDistances{};
    int recentFront = 0;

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
