#include "ace/archive_reader.h"

#include "ace/crc32.h"
#include "ace/extract_messages.h"

#include <algorithm>
#include <cstring>

namespace ace {
namespace {

constexpr char kSignature[] = "**ACE**";
constexpr std::size_t kSignatureSize = 7;
constexpr std::int64_t kSearchLimit = 65536;

// Header sizes (bytes behind the size field) that hold the fixed fields of each block type.
constexpr std::size_t kMinBlockHeader = 3;    // type and flags
constexpr std::size_t kMinDataHeader = 7;     // plus the data-area size
constexpr std::size_t kMinArchiveHeader = 27; // up to the verification-text length
constexpr std::size_t kMinMemberHeader = 31;  // up to the name length

// Offsets in HeaderRecord::bytes (which starts with check and size).
constexpr std::size_t kOffType = 4, kOffFlags = 5, kOffDataSize = 7;

void TakeArchiveFields(ExtractorState& state) {
    const std::uint8_t* b = state.header.bytes.data();
    ArchiveInfo& info = state.archiveInfo;
    info.flags = state.header.flags;
    info.solid = (state.header.flags & kArchiveSolid) != 0;
    info.multiVolume = (state.header.flags & kArchiveMultiVolume) != 0;
    info.volume = b[17];
    info.created = LoadLe32(b + 18);
}

void TakeMemberFields(ExtractorState& state) {
    const std::uint8_t* b = state.header.bytes.data();
    MemberFields& m = state.member;
    m.flags = state.header.flags;
    m.packedSize = LoadLe32(b + 7);
    m.unpackedSize = LoadLe32(b + 11);
    m.dosDateTime = LoadLe32(b + 15);
    m.attributes = LoadLe32(b + 19);
    m.crc = LoadLe32(b + 23);
    m.compressionType = b[27];
    m.quality = b[28];
    m.parameter = LoadLe16(b + 29);
    // The name is cut where the kept header bytes end.
    std::size_t length = LoadLe16(b + 33);
    std::size_t kept = 4 + state.header.kept - 35;
    m.name.assign(reinterpret_cast<const char*>(b + 35), std::min(length, kept));
}

// Whether the header holds every fixed field its type needs; shorter headers are damaged.
bool FieldsFit(const HeaderRecord& h) {
    if (h.type == kBlockArchive) return h.size >= kMinArchiveHeader;
    if (h.type == kBlockMember)
        return h.size >= kMinMemberHeader &&
               LoadLe16(h.bytes.data() + 33) <= h.size - kMinMemberHeader;
    return true;
}

} // namespace

bool ReadBlockHeader(ExtractorState& state, bool report) {
    PackageStream& stream = state.stream;
    HeaderRecord& h = state.header;
    stream.SeekRelative(state.dataBytesLeft);
    state.dataBytesLeft = 0;

    if (stream.ReadBytes(h.bytes.data(), 4) != 4) return false;
    h.check = LoadLe16(h.bytes.data());
    h.size = LoadLe16(h.bytes.data() + 2);
    const std::size_t keep = std::min<std::size_t>(h.size, kHeaderKept);
    if (stream.ReadBytes(h.bytes.data() + 4, keep) != static_cast<std::int64_t>(keep)) return false;
    h.kept = keep;
    std::uint32_t reg = Crc32Update(kCrcStart, h.bytes.data() + 4, keep);
    for (std::size_t rest = h.size - keep; rest > 0;) {
        const std::size_t piece = std::min(rest, kScratchSize);
        if (stream.ReadBytes(state.scratch.data(), piece) != static_cast<std::int64_t>(piece))
            return false;
        reg = Crc32Update(reg, state.scratch.data(), piece);
        rest -= piece;
    }

    // A header too short for type and flags (or for the data size it announces) cannot be read.
    if (h.size < kMinBlockHeader) return false;
    h.type = h.bytes[kOffType];
    h.flags = LoadLe16(h.bytes.data() + kOffFlags);
    if ((h.flags & kFlagData) != 0) {
        if (h.size < kMinDataHeader) return false;
        state.dataBytesLeft = LoadLe32(h.bytes.data() + kOffDataSize);
    }

    const bool passed = h.check == static_cast<std::uint16_t>(reg & 0xFFFF);
    if (!passed && report) return false;
    if (!FieldsFit(h)) return false;
    if (h.type == kBlockMember) TakeMemberFields(state);
    // The archive fields are taken by the search, which does not look at the block type.
    return passed;
}

bool FindArchiveHeader(ExtractorState& state) {
    PackageStream& stream = state.stream;
    std::uint8_t* buffer = state.scratch.data();
    std::memset(buffer, 0, kScratchSize);
    std::size_t kept = 0;   // F
    std::int64_t total = 0; // T
    while (!stream.AtEnd() && total < kSearchLimit) {
        const std::int64_t passStart = total;
        const std::int64_t got = stream.ReadBytes(buffer + kept, kScratchSize - kept);
        if (got > 0) total += got;
        for (std::size_t i = 0; i + kSignatureSize <= kScratchSize; ++i) {
            if (std::memcmp(buffer + i, kSignature, kSignatureSize) != 0) continue;
            // Keep the buffer: ReadBlockHeader uses the scratch only for long headers, so save
            // and restore it around the candidate.
            std::array<std::uint8_t, kScratchSize> saved;
            std::memcpy(saved.data(), buffer, kScratchSize);
            state.dataBytesLeft = 0; // a failed candidate must not move the next one
            stream.SeekFromStart(passStart + static_cast<std::int64_t>(i) -
                                 static_cast<std::int64_t>(kept) -
                                 static_cast<std::int64_t>(kSignatureSize));
            const bool passed = ReadBlockHeader(state, false);
            std::memcpy(buffer, saved.data(), kScratchSize);
            if (passed && state.header.size >= kMinArchiveHeader) {
                TakeArchiveFields(state);
                return true;
            }
        }
        if (got <= 0) break; // nothing more to read (or a read error): the search cannot go on
        stream.SeekFromStart(total);
        std::memmove(buffer, buffer + kScratchSize - 512, 512);
        kept = 512;
    }
    return false;
}

bool OpenArchive(ExtractorState& state) {
    state.stream.Rewind();
    if (FindArchiveHeader(state)) return true;
    state.Report(kMsgInvalidArchive);
    state.stream.Rewind();
    return false;
}

std::size_t ReadMemberData(ExtractorState& state, std::uint8_t* buffer, std::size_t count) {
    if (state.extractError != ErrNone || count == 0 || state.dataBytesLeft == 0) return 0;
    const std::size_t asked = count;
    std::size_t total = 0;
    do {
        const std::size_t take = std::min<std::size_t>(count, state.dataBytesLeft);
        state.dataBytesLeft -= static_cast<std::uint32_t>(take);
        const std::int64_t got = state.stream.ReadBytes(buffer, take);
        if (got < 0) {
            state.Report(kMsgReadError);
            state.extractError = ErrRead;
        } else {
            total += static_cast<std::size_t>(got);
        }
        buffer += take;
        count -= take;
    } while (state.extractError == ErrNone && count != 0 && state.dataBytesLeft != 0);
    return std::min(asked, total);
}

} // namespace ace
