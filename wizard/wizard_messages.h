// The wizard's private messages; worker threads send them to WizardWindow with parameters 0, 0.
#pragma once

#include "os2_pm.h"

inline constexpr ULONG UM_PROGRESS = WM_USER;          // one archive member done (or undone)
inline constexpr ULONG UM_INSTALL_ENDED = WM_USER + 1; // the installation thread is finished
inline constexpr ULONG UM_VIEWER_CLOSED = WM_USER + 2; // the text viewer's window was closed
inline constexpr ULONG UM_ANSWER_PAGE = WM_USER + 3;   // an unattended run answers the page
