// What the installation engine and the update check tell the wizard's page: the few messages
// they send to WizardWindow, in one place. Each is sent, not posted: the caller waits until the
// page has handled it on the wizard's thread.
#pragma once

// One archive member done or undone: the Progress page redraws its bar.
void NotifyProgress();
// The status line below the progress bar.
void SetInstallStatus(const char* text);
// The installation thread has finished its part (its last action).
void NotifyInstallEnded();

// The update check has ended: Next and "Exit Installation" work again and the page moves on as
// after a press of Next.
void HandBackFromUpdateCheck();
