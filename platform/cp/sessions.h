// DosStartSession: the one program a session can run is our CMD.EXE. It runs on a worker thread
// over a copy of the process's current drive and directories; its console goes to sessions.log
// in the machine folder, its start and result to events.log, and a related child's end to the
// termination queue.
#pragma once

#include "os2_process.h"

#include <string>

namespace cp {

// The environment a session starts with when STARTDATA gives none.
std::string DefaultSessionEnvironment();

// Blocks until every session started so far has ended (tests; the process's end).
void WaitForAllSessions();

} // namespace cp
