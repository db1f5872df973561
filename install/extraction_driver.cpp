#include "extraction_driver.h"

#include "ace/archive_reader.h"
#include "ace/lz77_decoder.h"
#include "ascii_case.h"
#include "decoding_ahead.h"
#include "extraction_context.h"
#include "extraction_destination.h"
#include "extraction_messages.h"
#include "install_log.h"
#include "install_state.h"
#include "install_thread.h"
#include "installer_variables.h"
#include "message_boxes.h"
#include "os2.h"
#include "progress_steps.h"
#include "self_file_source.h"
#include "startup_state.h"
#include "wizard_notices.h"
#include "wizard_state.h"

#include <array>
#include <csignal>
#include <cstring>
#include <memory>
#include <new>

std::atomic<int> NewerAllAnswered{0};

namespace ace {

std::atomic<bool> UserBreakPending{false};

ExtractorState& Extractor() {
    static ExtractorState state;
    return state;
}

void ReportPendingUserBreak() {
    if (UserBreakPending.exchange(false)) ErrorBox("%s", kMsgUserBreak);
}

namespace {

SelfFileSource selfSource;

// The output buffer: decoded chunks gather here and reach the file in few large writes (a write
// per 2 KiB chunk made the system calls a tenth of an installation). Exists only while a package
// is extracted.
constexpr std::size_t kOutputBufferSize = 32 * kChunkSize;
std::unique_ptr<std::uint8_t[]> outputChunk;

std::atomic<bool> decodeAhead{true};

// While a solid package's members are decoded on a thread of their own: the reading and decoding
// calls below are answered from there.
std::unique_ptr<DecodingAhead> decodingAhead;

bool NextBlockHeader(ExtractorState& state) {
    return decodingAhead ? decodingAhead->ReadBlockHeader() : ReadBlockHeader(state, true);
}

void BeginMember(ExtractorState& state) {
    if (decodingAhead)
        decodingAhead->StartMember();
    else
        StartMember(state);
}

std::size_t NextChunk(ExtractorState& state, std::uint8_t* buffer) {
    return decodingAhead ? decodingAhead->ReadMemberChunk(buffer, kChunkSize)
                         : ReadMemberChunk(state, buffer, kChunkSize);
}

// Only lock-free atomics are touched here; the message is shown by the extracting thread,
// since a box cannot be shown from inside a signal handler.
extern "C" void UserBreakHandler(int) {
    Extractor().extractError = ErrUserBreak;
    UserBreakPending = true;
}

void ReportToUser(const std::string& text) {
    ErrorBox("%s", text.c_str());
}

// False when the member's bytes are not what it stored (the error box was shown unless the user
// broke off).
bool CheckMemberCrc() {
    ExtractorState& state = Extractor();
    if (state.memberCrc == state.member.crc) return true;
    if (state.extractError != ErrUserBreak) ErrorBox("%s", kMsgCrcError);
    return false;
}

// Writes the member's decoded bytes; false when the write failed or the CRC does not match.
bool WriteMember(HFILE handle) {
    ExtractorState& state = Extractor();
    // The chunks in the buffer: where each ends and the member's CRC after it. A failed write
    // ends the member at the first chunk that did not reach the file, with the CRC it had there,
    // exactly as when each chunk is written on its own.
    struct Chunk {
        std::size_t end;
        decltype(state.memberCrc) crcAfter;
    };
    std::array<Chunk, kOutputBufferSize / kChunkSize> chunks;
    std::size_t count = 0, filled = 0;
    // Decoded ahead, the chunks are written from where the decoding thread left them, as long
    // as they lie one after the other; else from the output buffer they are gathered in.
    const std::uint8_t* run = outputChunk.get();
    auto flush = [&] {
        ULONG written = 0;
        if (DosWrite(handle, run, static_cast<ULONG>(filled), &written) != NO_ERROR ||
            written < filled) {
            std::size_t failed = 0;
            while (failed + 1 < count && chunks[failed].end <= written)
                ++failed;
            state.memberCrc = chunks[failed].crcAfter;
            ErrorBox("%s", kMsgWriteError);
            state.extractError = ErrWrite;
        }
        count = filled = 0;
    };
    // The next chunk and where it lies: decoded ahead, where the decoding thread left it; else
    // decoded here, into the output buffer behind the chunks gathered there.
    auto next = [&](const std::uint8_t*& data) -> std::size_t {
        if (decodingAhead) return decodingAhead->ReadMemberChunkInPlace(data);
        data = outputChunk.get() + filled;
        return ReadMemberChunk(state, outputChunk.get() + filled, kChunkSize);
    };
    // The decoding thread's slots written (all but the last `keep` read) go back to it.
    auto release = [&](std::size_t keep) {
        if (decodingAhead) decodingAhead->ReleaseChunks(keep);
    };
    while (state.extractError == ErrNone) {
        const std::uint8_t* data = nullptr;
        const std::size_t got = next(data);
        if (got == 0) {
            if (count > 0) flush();
            release(0);
            break;
        }
        if (count > 0 && data != run + filled) {
            flush();
            release(1); // this one is not written yet
        }
        if (count == 0) run = data;
        filled += got;
        chunks[count++] = {filled, state.memberCrc};
        if (count == chunks.size()) {
            flush();
            release(0);
        }
    }
    const bool crcOk = CheckMemberCrc();
    return crcOk && state.extractError == ErrNone;
}

// Decodes the member without writing it, so a solid archive's window stays in step.
void SkipThroughMember() {
    ExtractorState& state = Extractor();
    while (state.extractError == ErrNone && NextChunk(state, outputChunk.get()) != 0) {
    }
    CheckMemberCrc();
}

// The member's date and time for all three pairs, set on the file while it is still open (one
// call, where a query and a set by name cost two lookups of the name each). The attributes stay
// those the file was created with.
void SetFileTimes(HFILE handle, std::uint32_t dosDateTime) {
    FILESTATUS3 status{};
    status.attrFile = FILE_NORMAL;
    const auto date = static_cast<std::uint16_t>(dosDateTime >> 16);
    const auto time = static_cast<std::uint16_t>(dosDateTime & 0xFFFF);
    for (FDATE* d : {&status.fdateCreation, &status.fdateLastAccess, &status.fdateLastWrite})
        std::memcpy(d, &date, sizeof date);
    for (FTIME* t : {&status.ftimeCreation, &status.ftimeLastAccess, &status.ftimeLastWrite})
        std::memcpy(t, &time, sizeof time);
    DosSetFileInfo(handle, FIL_STANDARD, &status, sizeof status);
}

void ExtractMember(const char* memberName) {
    ExtractorState& state = Extractor();
    const MemberFields& member = state.member;
    // Decoded ahead, the decoding thread has placed the member already: the destination
    // directory cannot change while a package is extracted.
    std::string mapped;
    bool inside;
    if (decodingAhead) {
        inside = decodingAhead->MemberInside();
    } else {
        const std::string stored = member.name.substr(0, member.name.find('\0'));
        mapped = MapMemberName(stored);
        inside = StaysInsideItsDirectory(stored);
    }
    const std::string& path = decodingAhead ? decodingAhead->MemberPath() : mapped;
    if (memberName != nullptr && !cp::EqualsIgnoringCase(memberName, path)) return;

    BeginMember(state);
    if (state.extractError != ErrNone) return;

    // A member must not reach outside the directory it belongs in, nor overflow the path buffer.
    if (!inside || path.size() > kDestinationPathMax) {
        ErrorBox(kMsgCannotCreateFile, path.substr(0, kDestinationPathMax).c_str());
        return;
    }

    const Destination destination = CreateDestination(path, member.attributes, member.dosDateTime);
    if (destination.outcome != DestinationOutcome::Write) {
        if (state.archiveInfo.solid) SkipThroughMember();
        ReportPendingUserBreak();
        return;
    }
    // The data goes to the temporary file; only a whole member that passed its CRC check takes
    // the name, so no run, however it ends, leaves a half file under a real name.
    const bool whole = WriteMember(destination.handle) && state.extractError == ErrNone;
    if (whole) SetFileTimes(destination.handle, member.dosDateTime);
    // A named temporary is renamed once closed; an unnamed one is named while open, and one
    // closed without a name is gone.
    if (!destination.unnamed) DosClose(destination.handle);
    if (whole) {
        if (CommitMember(path, destination) && ExtractingSupportFile.load() == 0)
            WriteFileStamp(LoggedPath(path), member.unpackedSize, member.dosDateTime,
                           StampTiming::WithNextRecord);
    } else if (!destination.unnamed) {
        DosDelete(destination.temporary.c_str());
    }
    if (destination.unnamed) DosClose(destination.handle);
    ReportPendingUserBreak();
}

// Members read against the count the package's marker gives: a package that ends early (cut off,
// or a damaged header) is an error, not a smaller installation.
void CheckMemberCount(int seen) {
    const ExtractorState& state = Extractor();
    const std::int32_t total = selectedPackage.MembersTotal.load();
    if (state.extractError != ErrNone || InstallState.load() == InstallStateValue::Aborted) return;
    if (seen >= total) return;
    ErrorBox(kMsgPackageIncomplete, selectedPackage.Index.load(), static_cast<unsigned long>(seen),
             static_cast<unsigned long>(total));
}

void ExtractEachMember(const char* memberName) {
    ExtractorState& state = Extractor();
    int seen = 0;
    const bool whole = memberName == nullptr;
    ProgressSteps progress;
    if (!NextBlockHeader(state)) {
        if (whole) CheckMemberCount(seen);
        return;
    }
    for (;;) {
        if (state.header.type == kBlockMember) {
            if (InstallState.load() == InstallStateValue::Aborted) return;
            ++seen;
            const std::int32_t done = selectedPackage.MembersDone.fetch_add(1) + 1;
            if (progress.Due(done, selectedPackage.MembersTotal.load(), ProgressBarLength.load()))
                NotifyProgress();
            ExtractMember(memberName);
        }
        if (state.extractError != ErrNone) return;
        if (!NextBlockHeader(state)) {
            if (whole) CheckMemberCount(seen);
            return;
        }
    }
}

void ExtractMembers(const char* memberName) {
    ExtractorState& state = Extractor();
    if (state.extractError != ErrNone) return;
    // A solid package is decoded whole, member by member, whatever becomes of each: on a thread
    // of its own, while this one writes the files. Volumes may need a disk changed halfway, and
    // one member of a package is looked for by name alone: both stay on this thread.
    if (decodeAhead.load() && memberName == nullptr && state.archiveInfo.solid &&
        !state.archiveInfo.multiVolume)
        decodingAhead = DecodingAhead::Start(state, Variables().Value("%USERPATH%"));
    ExtractEachMember(memberName);
    decodingAhead.reset();
}

bool ExtractorInit() {
    ExtractorState& state = Extractor();
    ForgetKnownFolders();
    outputChunk.reset(new (std::nothrow) std::uint8_t[kOutputBufferSize]);
    if (!outputChunk) {
        state.extractError = ErrNoMemory;
        return false;
    }
    state.reportError = ReportToUser;
    state.stream =
        PackageStream(&selfSource, static_cast<std::uint64_t>(selectedPackage.ArchiveOffset.load()),
                      static_cast<std::uint64_t>(selectedPackage.ArchiveSize.load()));
    if (!AllocateWindow(state)) return false;
    std::signal(SIGINT, UserBreakHandler);
    return true;
}

void ExtractorDone() {
    ExtractorState& state = Extractor();
    state.window.reset();
    state.windowBits = 0;
    outputChunk.reset();
}

} // namespace
} // namespace ace

int ExtractPackage(const char* memberName, int mode) {
    ace::ExtractorState& state = ace::Extractor();
    if (ace::ExtractorInit() && ace::OpenArchive(state)) {
        if (state.archiveInfo.volume == 0 && mode == ModeExtract) ace::ExtractMembers(memberName);
        state.stream.Rewind();
    }
    ace::ReportPendingUserBreak();
    ace::ExtractorDone();
    return 0;
}

namespace {

// The one extractor every package goes through, back to its start value.
void ResetSharedExtractor() {
    ace::ResetExtractionState(ace::Extractor());
}

void ForgetPendingUserBreak() {
    ace::UserBreakPending = false;
}

} // namespace

void DecodeSolidPackagesAhead(bool ahead) {
    ace::decodeAhead = ahead;
}

void ResetExtractionState() {
    ResetSharedExtractor();
    ForgetPendingUserBreak();
}
