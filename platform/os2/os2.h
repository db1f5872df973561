// The OS/2 API as the installer sees it. Installer code includes this header (or the
// individual headers below) and nothing of the host.
#pragma once

#include "os2def.h"

#if __has_include("os2_cp.h")
#include "os2_cp.h"      // Dos* calls, return codes, file status, queues, sessions
#endif
#if __has_include("os2_stdio.h")
#include "os2_stdio.h"   // buffered streams on OS/2 paths
#endif
#if __has_include("os2_process.h")
#include "os2_process.h" // modules, queues, sessions, threads
#endif
#if __has_include("os2_pm.h")
#include "os2_pm.h"      // Win* calls, messages, dialogs, controls
#endif
#if __has_include("os2_wps.h")
#include "os2_wps.h"     // WinCreateObject
#endif
