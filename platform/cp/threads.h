// Threads as OS/2 numbers them: thread 1 is the process's first thread, ours count up from 2.
#pragma once

#include "os2_process.h"

#include <cstddef>

namespace cp {

// The stack a thread really gets for a request of cbStack bytes.
std::size_t EffectiveStackSize(ULONG cbStack);

// The TID of the calling thread (1 for a thread not started by DosCreateThread).
TID CurrentTid();

// Runs once before DosExit ends the process (the process entry stops the display with it, so
// that no window system library is torn down under a running display thread).
void SetBeforeProcessExit(void (*hook)());

} // namespace cp
