// Small members put in place by a thread of their own while the extraction decodes the next
// ones: a package of many small files spends most of its time in the file system, and the two
// then overlap.
//
// A member handed over is whole and checked, held in memory and open as a file without a name
// in its folder. The writer writes it, sets its date, logs it as installed and only then gives
// it its name (the record before the change, as everywhere), in the order handed over. A member
// not yet named when the program ends leaves nothing behind. After the first failure the writer
// names nothing more: the members after it are dropped, as the extraction would have stopped
// before them. Only one extraction uses it at a time.
#pragma once

#include "os2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ace {

// The largest member handed over, and how much all waiting members may hold together.
inline constexpr std::size_t kHandedOverMax = 64 * 1024;

struct WrittenMember {
    std::string path; // as the member maps it
    HFILE handle = 0; // the unnamed file, open
    std::vector<std::uint8_t> data;
    std::uint32_t dosDateTime = 0;
};

// Hands a member over; waits while too much is waiting. Starts the writer on first use.
void HandOver(WrittenMember member);
// Whether a member of this path (any case) waits: a later member of the same path must wait
// until it is in place.
bool IsWaiting(const std::string& path);
// Waits until every member handed over is in place (or dropped after a failure). Returns the
// failure's error message and path when one happened (once); empty otherwise.
struct WriterFailure {
    const char* message = nullptr; // printf format with one %s, or a plain text
    std::string path;
};
WriterFailure FinishWriting();
// The failure of a member handed over, when one happened since the last call; does not wait.
// The writer keeps dropping what waits until FinishWriting.
WriterFailure TakeWriterFailure();
// FinishWriting, then the failure shown in the extraction's error box (which ends the
// extraction before its next member). True when there was one.
bool FinishWritingAndReport();
// Shows a failure the writer had, if any; true when there was one.
bool ReportWriterFailure(const WriterFailure& failure);
// Whether a failure was shown since the last call (by any of the calls above).
bool TakeFailureShown();
// Ends the writer thread (after FinishWriting).
void StopWriter();

// The member's date and time for all three pairs, set on the open file once its data is
// written. The attributes stay those the file was created with.
void SetFileTimes(HFILE handle, std::uint32_t dosDateTime);

} // namespace ace
