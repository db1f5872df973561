// The Progress and Completion pages: the progress bar, the end of the installation on the
// wizard's thread (desktop objects and CONFIG.SYS, or the offer to delete what was copied), the
// closing of the log section and Finish with its restart request.
#pragma once

#include "os2_pm.h"
#include "wizard_state.h"

// Where the bar's arm goes for done of total members: one pixel before the filled part ends,
// so 0 members stand at -1.
LONG ProgressArmPosition(LONG barLength, LONG done, LONG total);

void InitialiseProgressPage(HWND page);
void InitialiseCompletionPage(HWND page);

// UM_PROGRESS: redraw the bar for the package being extracted.
void ShowProgress(HWND page);

// UM_INSTALL_ENDED: the installation thread waits while this runs.
void FinishInstallation(HWND page);

// Next on Completion: restarts when "Reboot now" is ticked. The caller ends the wizard.
void Finish(HWND page);
