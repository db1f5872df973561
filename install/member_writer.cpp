/*
 * Writes extracted members on a background thread while the extracting thread goes on. HandOver
 * queues an open handle with its data, date and final path, and blocks while 64 members or 4 MiB
 * are waiting. For each member the thread writes the data, sets the times, logs <FileInst>, gives
 * the file its name, logs the stamp and closes the handle. Only the first failure is kept, and
 * members queued after it are closed unwritten. FinishWriting waits for the queue to drain and
 * returns that failure, which the extracting thread reports.
 */
#include "member_writer.h"

#include "extraction_context.h"
#include "extraction_messages.h"
#include "install_log.h"
#include "log_records.h"
#include "message_boxes.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace ace {
namespace {

// Open files waiting: each holds a descriptor of the process.
constexpr std::size_t kWaitingMax = 64;
// Bounds the data held in memory, together with the count bound above.
constexpr std::size_t kWaitingBytesMax = 4 * 1024 * 1024;

// Folds only ASCII letters, so two names that differ only in a..z case count as the same file.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

class Writer {
public:
    void Add(WrittenMember member) {
        std::unique_lock lock(mutex_);
        // The thread is started on the first Add, and again after Stop has joined it; stopping_ is
        // cleared so the new thread does not exit at once.
        if (!thread_.joinable()) {
            stopping_ = false;
            thread_ = std::thread([this] { Run(); });
        }
        // An empty queue always takes the member, so one larger than 4 MiB still goes through. For
        // example, a 6 MiB member waits until the queue is empty, then waits alone with bytes_ at
        // 6 MiB.
        changed_.wait(lock, [&] {
            return waiting_.empty() || (waiting_.size() < kWaitingMax &&
                                        bytes_ + member.data.size() <= kWaitingBytesMax);
        });
        bytes_ += member.data.size();
        waiting_.push_back(std::move(member));
        changed_.notify_all();
    }

    bool Waits(const std::string& path) {
        std::lock_guard lock(mutex_);
        for (const WrittenMember& member : waiting_)
            if (SameIgnoringCase(member.path, path)) return true;
        return false;
    }

    WriterFailure Finish() {
        std::unique_lock lock(mutex_);
        // Clearing failed_ lets the next batch be written again; each failure is returned only
        // once.
        changed_.wait(lock, [&] { return waiting_.empty(); });
        WriterFailure failure = std::move(failure_);
        failure_ = {};
        failed_ = false;
        return failure;
    }

    // Neither waits nor clears failed_, so members queued later are still dropped until Finish.
    WriterFailure Take() {
        std::lock_guard lock(mutex_);
        WriterFailure failure = std::move(failure_);
        failure_ = {};
        return failure;
    }

    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            changed_.notify_all();
        }
        // Run returns only once the queue is empty, so members already queued are still handled
        // before the join ends.
        if (thread_.joinable()) thread_.join();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) return;
            // The reference stays valid while unlocked: only this thread pops, and push_back on a
            // deque keeps references to existing elements.
            WrittenMember& member = waiting_.front();
            // After a failure, later members are only closed, never written.
            const bool dropped = failed_;
            lock.unlock();
            WriterFailure failure;
            if (!dropped) failure = PutInPlace(member);
            DosClose(member.handle);
            lock.lock();
            // Only the first failure is kept; later ones are lost.
            if (failure.message != nullptr && !failed_) {
                failed_ = true;
                failure_ = std::move(failure);
            }
            bytes_ -= member.data.size();
            waiting_.pop_front(); // only now: IsWaiting holds until the name is there
            changed_.notify_all();
        }
    }

    // Writes, dates, logs and names one member; what went wrong, if anything.
    static WriterFailure PutInPlace(const WrittenMember& member) {
        ULONG written = 0;
        const auto size = static_cast<ULONG>(member.data.size());
        // A short write counts as a failure. A failure without a path is reported as a write error
        // followed by a check error.
        if (size > 0 && (DosWrite(member.handle, member.data.data(), size, &written) != NO_ERROR ||
                         written < size))
            return {kMsgWriteError, {}};
        SetFileTimes(member.handle, member.dosDateTime);
        const std::string logged = LoggedPath(member.path);
        // The record is written before the file takes its name.
        WriteLogRecord(logtag::FileInst, {logged});
        // This failure carries the path, which fills the message's %s when it is shown.
        if (DosNameFile(member.handle, member.path.c_str()) != NO_ERROR)
            return {kMsgCannotCreateFile, member.path};
        // The stamp is written only after naming succeeded, with the size and date given to the
        // file.
        WriteFileStamp(logged, size, member.dosDateTime, StampTiming::WithNextRecord);
        return {};
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<WrittenMember> waiting_;
    std::size_t bytes_ = 0;
    bool failed_ = false;
    WriterFailure failure_;
    bool stopping_ = false;
    std::thread thread_;
};

// Never destroyed: the program may end from another thread while an extraction runs, and the
// writer must not be torn down under it.
Writer& TheWriter() {
    static Writer* writer = new Writer;
    return *writer;
}

} // namespace

void HandOver(WrittenMember member) {
    TheWriter().Add(std::move(member));
}

bool IsWaiting(const std::string& path) {
    return TheWriter().Waits(path);
}

WriterFailure FinishWriting() {
    return TheWriter().Finish();
}

WriterFailure TakeWriterFailure() {
    return TheWriter().Take();
}

namespace {
bool failureShown = false; // the extracting thread's alone
} // namespace

bool ReportWriterFailure(const WriterFailure& failure) {
    if (failure.message == nullptr) return false;
    failureShown = true;
    // An empty path marks a write failure, as PutInPlace builds it.
    if (failure.path.empty()) {
        // As for a member written in place: the write error, then the check of what was
        // written fails too.
        ErrorBox("%s", failure.message);
        ErrorBox("%s", kMsgCrcError);
        Extractor().extractError = ErrWrite;
    } else {
        ErrorBox(failure.message, failure.path.c_str());
    }
    return true;
}

// Returns and clears the flag, so each shown failure is seen once.
bool TakeFailureShown() {
    const bool shown = failureShown;
    failureShown = false;
    return shown;
}

bool FinishWritingAndReport() {
    return ReportWriterFailure(FinishWriting());
}

void StopWriter() {
    TheWriter().Stop();
}

void SetFileTimes(HFILE handle, std::uint32_t dosDateTime) {
    FILESTATUS3 status{};
    status.attrFile = FILE_NORMAL;
    // The high half is the date and the low half the time: 0x5A3C7B21 gives date 0x5A3C and time
    // 0x7B21, copied into all three date and time pairs.
    const auto date = static_cast<std::uint16_t>(dosDateTime >> 16);
    const auto time = static_cast<std::uint16_t>(dosDateTime & 0xFFFF);
    for (FDATE* d : {&status.fdateCreation, &status.fdateLastAccess, &status.fdateLastWrite})
        std::memcpy(d, &date, sizeof d[0]);
    for (FTIME* t : {&status.ftimeCreation, &status.ftimeLastAccess, &status.ftimeLastWrite})
        std::memcpy(t, &time, sizeof t[0]);
    DosSetFileInfo(handle, FIL_STANDARD, &status, sizeof status);
}

} // namespace ace
