// The wizard's window state that worker threads and the boxes address.
#pragma once

#include "os2_pm.h"

#include <atomic>

// The page dialog shown at the moment, or NULLHANDLE between pages; worker threads send their
// messages to it and the question box disables its "Exit Installation" button.
extern std::atomic<HWND> WizardWindow;

// The page to show next, as its template id minus the first page's id.
extern std::atomic<int> CurrentPage;

// The Progress page's bar length in pixels, 0 until a query succeeded, then kept for the
// program's life. The extraction reads it to tell the page only of counts that move the arm.
extern std::atomic<LONG> ProgressBarLength;

// The stack of every thread the wizard starts (the update check, the installation, the text
// viewer, the removal).
inline constexpr ULONG WorkerThreadStack = 32768;
