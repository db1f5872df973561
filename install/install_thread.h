// The installation proper, on a thread of its own while the wizard shows its Progress page,
// and the extraction of single support files of package 0 on the wizard's thread.
#pragma once

#include "os2.h"

#include <atomic>

// Thread entry (started by the Progress page with a 32768-byte stack, argument unused).
void APIENTRY InstallThread(ULONG unused);

// Told as each selected package starts (ended false) and after it was extracted whole (ended
// true): number counts the selected packages from 1 to count. An unattended run reports them.
using PackageListener = void (*)(int index, int number, int count, bool ended);
void ListenToPackages(PackageListener listener);

// Extracts one member of package 0 into the boot drive's root; returns 0.
int ExtractSupportFile(const char* memberName);

// Removes what a run that was killed may have left of its support files in the boot drive's
// root: their temporaries, and the driver table and licence text that every run unpacks there.
void RemoveSupportFileLeftovers();

// 1 while ExtractSupportFile runs: the wizard then ignores UM_PROGRESS and no "<FileInst>" is
// written.
extern std::atomic<int> ExtractingSupportFile;
