// The OS/2 TCP/IP FTP client library, loaded at start-up when it is installed; the update
// check calls its transfer function later from its own thread.
#pragma once

#include "os2_process.h"

#include <atomic>

// 1 once the transfer function was found; the wizard offers the update check only then.
extern std::atomic<int> FtpClientAvailable;
// The library's "ftpget", or null.
extern std::atomic<PFNFTPGET> FtpGetFunction;

// Loads the library and looks up its transfer function; a missing library is not an error.
// The library stays loaded for the rest of the run.
void ProbeFtpClient();
