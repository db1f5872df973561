#include "ace/archive_walker.h"

#include "ace/archive_reader.h"
#include "ace/crc32.h"
#include "ace/extract_messages.h"
#include "ace/extractor_state.h"
#include "ace/lz77_decoder.h"

#include <array>

namespace ace {

ArchiveWalker::ArchiveWalker(ByteSource& source, std::uint64_t offset, std::uint64_t size,
                             WalkMode mode)
    : state_(std::make_unique<ExtractorState>()), mode_(mode) {
    state_->stream = PackageStream(&source, offset, size);
    state_->reportError = [this](const std::string& text) { reported_ += text; };
}

ArchiveWalker::~ArchiveWalker() = default;

bool ArchiveWalker::Open() {
    ResetExtractionState(*state_);
    reported_.clear();
    message_.clear();
    memberPending_ = false;
    opened_ = false;
    if (mode_ == WalkMode::Decode && !AllocateWindow(*state_)) {
        message_ = "Not enough memory for the dictionary window";
        return false;
    }
    if (!OpenArchive(*state_)) {
        message_ = reported_;
        return false;
    }
    const ArchiveInfo& info = state_->archiveInfo;
    summary_.solid = info.solid;
    summary_.multiVolume = info.multiVolume;
    summary_.volume = info.volume;
    summary_.flags = info.flags;
    summary_.created = info.created;
    opened_ = true;
    nextBlock_ = state_->stream.Position() + static_cast<std::int64_t>(state_->dataBytesLeft);
    return true;
}

const ArchiveSummary& ArchiveWalker::Summary() const {
    return summary_;
}

bool ArchiveWalker::NextMember(MemberInfo& out) {
    if (!opened_) return false;
    if (memberPending_ && summary_.solid && mode_ == WalkMode::Decode)
        SkipMember(); // keeps the window in step
    memberPending_ = false;
    message_.clear();
    // An error of one member does not stop the walk; the next header is read as usual.
    state_->extractError = ErrNone;
    for (;;) {
        if (!ReadBlockHeader(*state_, true)) {
            // Only a package that ends right behind a block ends cleanly.
            if (nextBlock_ != static_cast<std::int64_t>(state_->stream.Size()))
                message_ = "Damaged block header";
            opened_ = false;
            return false;
        }
        nextBlock_ = state_->stream.Position() + static_cast<std::int64_t>(state_->dataBytesLeft);
        if (state_->header.type == kBlockMember) break;
    }
    const MemberFields& m = state_->member;
    out.name = m.name.substr(0, m.name.find('\0'));
    out.packedSize = m.packedSize;
    out.unpackedSize = m.unpackedSize;
    out.dosDateTime = m.dosDateTime;
    out.attributes = m.attributes;
    out.crc = m.crc;
    out.compressionType = m.compressionType;
    out.quality = m.quality;
    out.parameter = m.parameter;
    out.flags = m.flags;
    memberPending_ = true;
    return true;
}

DecodeOutcome
ArchiveWalker::DecodeMember(const std::function<void(const std::uint8_t*, std::size_t)>& sink) {
    DecodeOutcome outcome;
    if (!memberPending_ || mode_ != WalkMode::Decode) {
        outcome.error = ErrUnsupported;
        outcome.message =
            memberPending_ ? "Archive opened for listing only" : "No member to decode";
        return outcome;
    }
    memberPending_ = false;
    ExtractorState& s = *state_;
    const MemberFields& m = s.member;
    // Directory members carry no data, whatever method their header names.
    if ((m.attributes & kAttributeDirectory) != 0 &&
        (m.unpackedSize == 0 || m.compressionType > 1)) {
        outcome.decoded = true;
        outcome.crcOk = true;
        return outcome;
    }
    reported_.clear();
    StartMember(s);
    if (s.extractError == ErrNone) {
        std::array<std::uint8_t, kChunkSize> chunk;
        // The CRC runs over chunks that follow each other in the window in one update: fewer and
        // longer updates. A run is taken after the next chunk is decoded, which writes at most a
        // chunk and a match (and the spill of a copy) ahead; with runs of at most a quarter of
        // the window, even the smallest window (4 KiB) keeps that clear of the run.
        const std::size_t longestRun = (std::size_t{1} << s.windowBits) / 4;
        const std::uint8_t* run = nullptr;
        std::size_t runSize = 0;
        while (s.extractError == ErrNone) {
            const MemberChunk got = ReadMemberChunkInPlaceNoCrc(s, chunk.data(), chunk.size());
            if (got.size == 0) break;
            if (got.data != run + runSize || runSize + got.size > longestRun) {
                s.memberCrc = Crc32Update(s.memberCrc, run, runSize);
                run = got.data;
                runSize = 0;
            }
            runSize += got.size;
            if (got.data == chunk.data()) {
                // Copied out: the next chunk overwrites it.
                s.memberCrc = Crc32Update(s.memberCrc, run, runSize);
                run = nullptr;
                runSize = 0;
            }
            if (sink) sink(got.data, got.size);
        }
        s.memberCrc = Crc32Update(s.memberCrc, run, runSize);
        outcome.decoded = true;
        outcome.crcOk = s.memberCrc == m.crc;
        if (!outcome.crcOk && s.extractError != ErrUserBreak) reported_ += kMsgCrcError;
    }
    outcome.error = s.extractError;
    outcome.message = reported_;
    return outcome;
}

DecodeOutcome ArchiveWalker::SkipMember() {
    if (memberPending_ && (!summary_.solid || mode_ == WalkMode::HeadersOnly)) {
        memberPending_ = false; // the next header read passes over the data area
        return {};
    }
    return DecodeMember(nullptr);
}

const std::string& ArchiveWalker::Message() const {
    return message_;
}

} // namespace ace
