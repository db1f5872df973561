// Threads as OS/2 numbers them: thread 1 is the process's first thread, ours count up from 2.
#pragma once

#include "os2_process.h"

#include <cstddef>

namespace cp {

// The stack a thread really gets for a request of cbStack bytes.
std::size_t EffectiveStackSize(ULONG cbStack);

// The TID of the calling thread (1 for a thread not started by DosCreateThread).
TID CurrentTid();

} // namespace cp
