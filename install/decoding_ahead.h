// Decoding a solid package on a thread of its own, ahead of the installation thread, which then
// does only the file work: the two run side by side on two processors. The decoding thread makes
// the same calls, in the same order, that the installation thread would make on its own, and
// records what each call gave (header fields, the chunk and the member CRC after it, the boxes the
// decoder reported, the error it left). The installation thread takes the calls' results back in
// that order, so that it sees each result, box and error exactly where it would have met them.
#pragma once

#include "ace/extractor_state.h"
#include "os2.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ace {

class DecodingAhead {
public:
    // Takes over the reading and decoding of `state`: the archive is open and the window
    // allocated. Null, and `state` untouched, when no thread could be had. `userPath` is what
    // "USERDIR" in a member name stands for.
    static std::unique_ptr<DecodingAhead> Start(ExtractorState& state, std::string userPath);
    // Stops the thread where it stands and gives the window back to `state`.
    ~DecodingAhead();
    DecodingAhead(const DecodingAhead&) = delete;
    DecodingAhead& operator=(const DecodingAhead&) = delete;

    // The calls of the sequential extraction, answered from the decoding thread's record; each
    // sets in the installation thread's state what the call itself would have set there.
    bool ReadBlockHeader();
    void StartMember();
    std::size_t ReadMemberChunk(std::uint8_t* buffer, std::size_t size);
    // The same without a copy: `data` points at the chunk where the decoding thread left it,
    // which stays there until ReleaseChunks. Chunks that follow each other usually lie one
    // after the other, so several go to a file in one write.
    std::size_t ReadMemberChunkInPlace(const std::uint8_t*& data);
    // Gives back the chunks read in place but the last `keep` of them.
    void ReleaseChunks(std::size_t keep = 0);
    // The member of the last header read: its path (MapMemberName of its stored name, with the
    // destination the thread was started with) and whether its stored name stays inside its
    // directory, worked out on the decoding thread. The path stays until the next header.
    const std::string& MemberPath() const { return memberPath_; }
    bool MemberInside() const { return memberInside_; }

private:
    enum class Step : std::uint8_t { Header, Start, Chunk, Report };
    static constexpr std::uint32_t kNoWords = ~std::uint32_t{0};
    // A record: what a call gave, small enough that two share a cache line (each line the
    // decoding thread writes has to travel to the installation thread's processor). The texts
    // of the few records that have any lie apart, in the batch's `words`.
    struct Record {
        explicit Record(Step kind) : step(kind) {}
        Step step;
        bool ok = false;            // Header: the header was read
        std::uint8_t type = 0;      // Header: the block type
        bool inside = false;        // Header of a member: see MemberInside
        int errorAfter = ErrNone;   // the decoding state's error after the call
        std::uint32_t crcAfter = 0; // Start, Chunk: the member CRC after the call
        std::uint32_t size = 0;     // Chunk: its bytes, in slot `slot`
        std::uint32_t slot = 0;
        std::uint32_t words = kNoWords; // Header of a member, Report: its texts in the batch
    };
    struct Words {
        MemberFields member; // Header of a member
        std::string path;    // Header of a member: see MemberPath
        std::string text;    // Report
    };
    // Records handed over together, with their texts. The texts' strings are kept when a batch
    // is cleared and written over by the next ones: the two threads pass batches back and forth
    // with no allocation for every member, nor a free on the other thread's heap.
    struct Batch {
        std::vector<Record> records;
        std::vector<Words> words; // the first `used` hold this batch's texts
        std::size_t used = 0;

        void Add(Record record) { records.push_back(record); }
        // Room for a record's texts: its index in `words`.
        std::uint32_t NewWords();
        // Copies `more` behind these; `more` is left empty with its room.
        void Append(Batch& more);
        void Clear() {
            records.clear();
            used = 0;
        }
        void Swap(Batch& other) {
            records.swap(other.records);
            words.swap(other.words);
            std::swap(used, other.used);
        }
    };

    DecodingAhead(ExtractorState& state, std::string userPath);
    static void Thread(ULONG);
    void Run();
    // Decoding thread: a free slot for the next chunk; false when told to stop.
    bool FreeSlot(std::size_t& slot);
    // Decoding thread: `record` (with its texts), with the error and the member CRC the call
    // just made left. It reaches the installation thread with the records before and after it,
    // a batch at a time.
    void Publish(Record record);
    // Decoding thread: the records kept back handed over; false when told to stop.
    bool Hand();
    // Installation thread: the next record that is not a report, each report before it shown,
    // and the error its call left set here too; it stays where it is until the next Take. Null
    // past the decoding thread's last call, or where the record is not of the step asked for.
    Record* Take(Step step);
    // Under mutex_: whether enough slots are free for the waiting decoding thread to go on.
    bool SlotsToGoOn() const;
    // Decoding thread: the member's path and whether its name stays inside, into its header.
    void PlaceMember(const MemberFields& member, Record& header, Words& words) const;
    // Whether the installation thread writes (or skips through) this member's data: it does not
    // look at the data of a member whose name it refuses.
    static bool DataRead(const Record& header, const Words& words);

    ExtractorState& state_;   // the installation thread's
    ExtractorState decoding_; // the decoding thread's
    std::string userPath_;

    // Chunk data: kSlots slots of kChunkSize bytes, used in turn.
    static constexpr std::size_t kSlots = 1024;
    std::vector<std::uint8_t> slots_;
    // The decoding thread's: the next slot, how many slots from there are its to fill, and the
    // records not handed over yet. Taking and handing over in batches spares each record the
    // lock the other thread may hold.
    std::size_t nextSlot_ = 0;
    std::size_t slotsGranted_ = 0;
    Batch outgoing_;
    // The installation thread's: the records taken over (those from incomingNext_ on not yet
    // used), and the slots it has read and not yet given back. The two lists of records trade
    // places at each hand-over and keep their room: no record costs an allocation.
    Batch incoming_;
    std::size_t incomingNext_ = 0;
    std::size_t slotsRead_ = 0;
    std::size_t slotsHeld_ = 0; // read in place, not yet released
    std::string memberPath_;    // see MemberPath
    bool memberInside_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    Batch records_;              // under mutex_
    std::size_t slotsInUse_ = 0; // under mutex_: granted to the decoding thread or not yet read
    bool stop_ = false;          // under mutex_: the installation thread is done
    bool finished_ = false;      // under mutex_: the decoding thread made its last call
    // Under mutex_: who waits, and for what. A wait is ended only once what it waits for is
    // there, not at every change.
    bool decoderWaitsForSlots_ = false;
    bool decoderWaitsForRoom_ = false;
    bool installerWaits_ = false; // under mutex_: for a record
    TID thread_ = 0;
};

} // namespace ace
