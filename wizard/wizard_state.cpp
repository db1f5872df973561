/*
 * Defines the shared state: no window, page 0 and bar length 0 at start.
 */
#include "wizard_state.h"

std::atomic<HWND> WizardWindow{NULLHANDLE};
std::atomic<int> CurrentPage{0};
std::atomic<LONG> ProgressBarLength{0};
