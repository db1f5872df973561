// The online update check: fetches the update description and hands back to the wizard.
#pragma once

#include "os2.h"

#include <atomic>

// Thread entry (started by the wizard with a 32768-byte stack, argument unused).
void APIENTRY UpdateCheckThread(ULONG unused);

// When the wizard cannot start the thread (out of memory): tells the user the check could not be
// made and sets the outcome of a check without a newer version.
void ReportUpdateCheckNotStarted();

// Outcome of the last check, read by the wizard.
extern std::atomic<bool> UpdateCheckRunning;
extern std::atomic<bool> NewerVersionFound;
extern std::atomic<bool> CheckEndedWithoutNewer;
