// The steps of an installation after its packages are extracted, on the installation thread:
// the driver's configuration directories, the copies of CONFIG.SYS, the setup script. An
// installation interrupted after "<Extracted>" is finished at the next start by running them
// again; each step may be repeated without harm.
#pragma once

#include "log_reader.h"

// Runs the steps. resumed is the interrupted run's section when the recovery finishes it (steps
// whose records it holds are not taken again), else nullptr.
void FinishExtractedInstallation(bool activateDriver, const LogSection* resumed);
