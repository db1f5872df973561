// What the installation engine tells the wizard's page while it works: the few messages it sends
// to WizardWindow, in one place. Each is sent, not posted: the caller waits until the page has
// handled it on the wizard's thread.
#pragma once

// One archive member done or undone: the Progress page redraws its bar.
void NotifyProgress();
// The status line below the progress bar.
void SetInstallStatus(const char* text);
// The installation thread has finished its part (its last action).
void NotifyInstallEnded();
