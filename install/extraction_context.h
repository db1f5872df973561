// The extractor's process-wide state as the extraction driver's files share it: the reader and
// decoder state, and the user-break flag the interrupt handler raises.
#pragma once

#include "ace/extractor_state.h"

#include <atomic>
#include <string>

namespace ace {

// The one extractor of the program; only one extraction runs at a time.
ExtractorState& Extractor();

// The longest destination path a member may have (the path buffer holds this plus its zero).
inline constexpr std::size_t kDestinationPathMax = 511;

// Set by the interrupt handler; the extracting thread shows the user-break message for it.
extern std::atomic<bool> UserBreakPending;

// Shows the user-break message once when an interrupt arrived since the last call.
void ReportPendingUserBreak();

} // namespace ace
