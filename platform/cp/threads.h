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

// How DosExit(EXIT_PROCESS) on another thread asks the first thread to end the process: the
// hand-off returns true when the first thread will (it waits for messages and ends the process
// there with the code). The calling thread then waits for the end.
void SetProcessExitHandOff(bool (*handOff)(ULONG));

// Whether the calling thread is the process's first thread.
bool IsFirstThread();

} // namespace cp
