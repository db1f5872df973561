// A tool-facing walk over one archive: open it, list its members, decode or skip each one.
// Built on the same reader and decoder the installer uses.
#pragma once

#include "ace/byte_source.h"
#include "ace/format_constants.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ace {

struct ExtractorState;

struct MemberInfo {
    std::string name; // stored name, '\' separators
    std::uint32_t packedSize = 0, unpackedSize = 0, dosDateTime = 0, attributes = 0, crc = 0;
    std::uint8_t compressionType = 0, quality = 0;
    std::uint16_t parameter = 0, flags = 0;
    bool IsDirectory() const { return attributes & kAttributeDirectory; }
};

struct ArchiveSummary {
    bool solid = false, multiVolume = false;
    std::uint8_t volume = 0;
    std::uint16_t flags = 0;
    std::uint32_t created = 0;
};

struct DecodeOutcome {
    int error = 0; // ExtractError value, 0 = ErrNone
    bool crcOk = false;
    std::string message;  // the error text reported, if any
    bool decoded = false; // false when the member was passed over without decoding
};

// What a walk does with the members' data. A listing reads the headers only: it never decodes,
// not even the members of a solid archive that a decoding walk must pass through.
enum class WalkMode { Decode, HeadersOnly };

class ArchiveWalker {
public:
    ArchiveWalker(ByteSource& source, std::uint64_t offset, std::uint64_t size,
                  WalkMode mode = WalkMode::Decode);
    ~ArchiveWalker();
    ArchiveWalker(const ArchiveWalker&) = delete;
    ArchiveWalker& operator=(const ArchiveWalker&) = delete;

    bool Open(); // false: no archive header in the first 64 KiB (Message())
    const ArchiveSummary& Summary() const;
    bool NextMember(MemberInfo& out); // false at the archive's end or a damaged header
    // Decodes the member NextMember returned; `sink` receives every chunk in order. Refused in a
    // headers-only walk.
    DecodeOutcome DecodeMember(const std::function<void(const std::uint8_t*, std::size_t)>& sink);
    // Passes the member over without decoding (non-solid), or decodes and discards it (solid)
    // so later members stay right.
    DecodeOutcome SkipMember();
    const std::string& Message() const;

private:
    std::unique_ptr<ExtractorState> state_;
    WalkMode mode_;
    ArchiveSummary summary_;
    std::string message_;
    std::string reported_; // texts reported by the reader and decoder since the last clear
    bool memberPending_ = false;
    bool opened_ = false;
    std::int64_t nextBlock_ = 0; // where the block behind the current one starts
};

} // namespace ace
