// One installer at a time on a machine: a named mutex semaphore that every process of the
// machine shares, taken at start-up and held until the program ends (the system lets go of it
// when the process ends, however it ends).
#pragma once

// False when another installer holds it.
bool TakeInstallerLock();
