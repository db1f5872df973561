#include "decoding_ahead.h"

#include "ace/archive_reader.h"
#include "ace/lz77_decoder.h"
#include "extraction_context.h"
#include "extraction_destination.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ace {
namespace {

// The one decoding thread's object; only one extraction runs at a time.
DecodingAhead* running = nullptr;

// Records waiting for the installation thread, at most: a package of many members without data
// (folders, say) fills no chunk slots.
constexpr std::size_t kMostRecords = 4096;

// A thread that waits is woken only once there is a good deal for it to do, or when the other can
// go no further: waking a thread costs more than many records (tens of microseconds on a virtual
// machine, where the processor it sleeps on has to be woken first). The installation thread waits
// for records; the decoding thread, usually the faster, for half its slots or records to be free.
constexpr std::size_t kWakeInstallerAfter = 256;
constexpr std::size_t kWakeDecoderSlots = 512;
constexpr std::size_t kWakeDecoderRecords = 2048;
// Records the decoding thread keeps back before it hands them over under the lock, and slots the
// installation thread reads before it gives them back: a lock a batch instead of one a record.
// Both hand over what they hold before they wait, so neither waits for what the other keeps.
constexpr std::size_t kHandOverRecords = 64;
constexpr std::size_t kGiveBackSlots = 128;

constexpr ULONG kDecodingStack = 65536;

} // namespace

std::unique_ptr<DecodingAhead> DecodingAhead::Start(ExtractorState& state, std::string userPath) {
    std::unique_ptr<DecodingAhead> ahead(new DecodingAhead(state, std::move(userPath)));
    running = ahead.get();
    if (DosCreateThread(&ahead->thread_, &DecodingAhead::Thread, 0, CREATE_READY, kDecodingStack) !=
        NO_ERROR) {
        // No thread to be had: the window goes back, and the installation thread decodes.
        ahead->thread_ = 0;
        return nullptr;
    }
    return ahead;
}

DecodingAhead::DecodingAhead(ExtractorState& state, std::string userPath)
    : state_(state), decoding_(std::move(state)), userPath_(std::move(userPath)),
      slots_(kSlots * kChunkSize) {
    // The decoding state, window and all, goes to the decoding thread. What the decoder reports
    // is recorded there, to be shown by the installation thread where it meets it.
    state.reportError = decoding_.reportError;
    decoding_.reportError = [this](const std::string& text) {
        Record report(Step::Report);
        report.words = outgoing_.NewWords();
        outgoing_.words[report.words].text = text;
        Publish(report);
    };
}

DecodingAhead::~DecodingAhead() {
    if (thread_ != 0) {
        // The decoder stops at its next look at the error word, a wait at once.
        decoding_.extractError = ErrUserBreak;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        DosWaitThread(&thread_, DCWW_WAIT);
    }
    running = nullptr;
    state_.window = std::move(decoding_.window);
}

void DecodingAhead::Thread(ULONG) {
    running->Run();
}

std::uint32_t DecodingAhead::Batch::NewWords() {
    if (used == words.size()) words.emplace_back();
    return static_cast<std::uint32_t>(used++);
}

void DecodingAhead::Batch::Append(Batch& more) {
    const auto offset = static_cast<std::uint32_t>(used);
    for (Record& record : more.records) {
        if (record.words != kNoWords) record.words += offset;
        records.push_back(record);
    }
    // Copied, not moved: both keep the room their strings have.
    for (std::size_t i = 0; i < more.used; ++i) {
        Words& to = words[NewWords()];
        const Words& from = more.words[i];
        to.member = from.member;
        to.path = from.path;
        to.text = from.text;
    }
    more.Clear();
}

void DecodingAhead::PlaceMember(const MemberFields& member, Record& header, Words& words) const {
    const std::string stored = member.name.substr(0, member.name.find('\0'));
    header.inside = StaysInsideItsDirectory(stored);
    words.member = member;
    words.path = MapMemberName(stored, userPath_);
}

bool DecodingAhead::DataRead(const Record& header, const Words& words) {
    return header.inside && words.path.size() <= kDestinationPathMax;
}

void DecodingAhead::Run() {
    ExtractorState& s = decoding_;
    // The calls the installation thread makes for every member, until it stops at an error.
    for (;;) {
        Record header(Step::Header);
        header.ok = ace::ReadBlockHeader(s, true);
        header.type = s.header.type;
        const bool read = header.ok;
        const bool member = read && header.type == kBlockMember;
        bool dataRead = false;
        if (member) {
            header.words = outgoing_.NewWords();
            Words& words = outgoing_.words[header.words];
            PlaceMember(s.member, header, words);
            dataRead = DataRead(header, words);
        }
        Publish(header);
        if (!read || s.extractError != ErrNone) break;
        if (!member) continue;

        ace::StartMember(s);
        Publish(Record(Step::Start));
        if (s.extractError != ErrNone) break;
        if (!dataRead) continue;

        // The member's data to its end, written or skipped through alike.
        for (;;) {
            Record chunk(Step::Chunk);
            std::size_t slot = 0;
            if (!FreeSlot(slot)) break;
            chunk.slot = static_cast<std::uint32_t>(slot);
            chunk.size = static_cast<std::uint32_t>(
                ace::ReadMemberChunk(s, slots_.data() + slot * kChunkSize, kChunkSize));
            const bool end = chunk.size == 0 || s.extractError != ErrNone;
            Publish(chunk);
            if (end) break;
        }
        if (s.extractError != ErrNone) break;
    }
    Hand();
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

bool DecodingAhead::FreeSlot(std::size_t& slot) {
    if (slotsGranted_ == 0) {
        // What is kept back goes first: the installation thread may need it to free slots.
        if (!Hand()) return false;
        std::unique_lock lock(mutex_);
        if (slotsInUse_ == kSlots && !stop_) {
            decoderWaitsForSlots_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return SlotsToGoOn() || stop_; });
            decoderWaitsForSlots_ = false;
        }
        if (stop_) return false;
        // Slots are read back in the order they were filled: the free ones follow the last.
        slotsGranted_ = kSlots - slotsInUse_;
        slotsInUse_ = kSlots;
    }
    --slotsGranted_;
    slot = nextSlot_;
    nextSlot_ = (nextSlot_ + 1) % kSlots;
    return true;
}

void DecodingAhead::Publish(Record record) {
    record.errorAfter = decoding_.extractError;
    record.crcAfter = decoding_.memberCrc;
    outgoing_.Add(record);
    if (outgoing_.records.size() >= kHandOverRecords) Hand();
}

bool DecodingAhead::Hand() {
    std::unique_lock lock(mutex_);
    if (records_.records.size() >= kMostRecords && !stop_) {
        decoderWaitsForRoom_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] {
            return records_.records.size() + kWakeDecoderRecords <= kMostRecords || stop_;
        });
        decoderWaitsForRoom_ = false;
    }
    if (stop_) {
        outgoing_.Clear();
        return false;
    }
    records_.Append(outgoing_);
    if (installerWaits_ && records_.records.size() >= kWakeInstallerAfter) changed_.notify_all();
    return true;
}

bool DecodingAhead::SlotsToGoOn() const {
    return slotsInUse_ + kWakeDecoderSlots <= kSlots;
}

DecodingAhead::Record* DecodingAhead::Take(Step step) {
    for (;;) {
        if (incomingNext_ == incoming_.records.size()) {
            // The batch is used up; its room serves the decoding thread's next ones.
            incoming_.Clear();
            incomingNext_ = 0;
            std::unique_lock lock(mutex_);
            slotsInUse_ -= slotsRead_;
            slotsRead_ = 0;
            if (records_.records.empty() && !finished_) {
                if (decoderWaitsForSlots_) changed_.notify_all();
                installerWaits_ = true;
                changed_.wait(lock, [&] { return !records_.records.empty() || finished_; });
                installerWaits_ = false;
            }
            // Past the decoding thread's last call.
            if (records_.records.empty()) return nullptr;
            incoming_.Swap(records_);
            if (decoderWaitsForRoom_ || (decoderWaitsForSlots_ && SlotsToGoOn()))
                changed_.notify_all();
        }
        Record& record = incoming_.records[incomingNext_++];
        if (record.step == Step::Report) {
            state_.Report(incoming_.words[record.words].text);
            continue;
        }
        if (record.step != step) return nullptr;
        if (record.errorAfter != ErrNone) state_.extractError = record.errorAfter;
        return &record;
    }
}

bool DecodingAhead::ReadBlockHeader() {
    // A header that cannot be read ends the walk.
    Record* record = Take(Step::Header);
    if (!record) return false;
    state_.header.type = record->type;
    if (record->ok && record->type == kBlockMember) {
        // Copied into strings that keep their room from member to member.
        const Words& words = incoming_.words[record->words];
        state_.member = words.member;
        memberPath_ = words.path;
        memberInside_ = record->inside;
    }
    return record->ok;
}

void DecodingAhead::StartMember() {
    const Record* record = Take(Step::Start);
    if (!record) {
        state_.extractError = ErrRead;
        return;
    }
    state_.memberCrc = record->crcAfter;
}

std::size_t DecodingAhead::ReadMemberChunk(std::uint8_t* buffer, std::size_t size) {
    const std::uint8_t* data = nullptr;
    const std::size_t got = std::min(ReadMemberChunkInPlace(data), size);
    if (!data) return 0;
    std::memcpy(buffer, data, got);
    ReleaseChunks();
    return got;
}

std::size_t DecodingAhead::ReadMemberChunkInPlace(const std::uint8_t*& data) {
    const Record* record = Take(Step::Chunk);
    if (!record) return 0;
    data = slots_.data() + record->slot * kChunkSize;
    ++slotsHeld_;
    state_.memberCrc = record->crcAfter;
    return record->size;
}

void DecodingAhead::ReleaseChunks(std::size_t keep) {
    keep = std::min(keep, slotsHeld_);
    slotsRead_ += slotsHeld_ - keep;
    slotsHeld_ = keep;
    if (slotsRead_ >= kGiveBackSlots) {
        std::lock_guard lock(mutex_);
        slotsInUse_ -= slotsRead_;
        slotsRead_ = 0;
        if (decoderWaitsForSlots_ && SlotsToGoOn()) changed_.notify_all();
    }
}

} // namespace ace
