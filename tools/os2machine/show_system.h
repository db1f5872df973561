// os2machine show: the emulated system itself, its OS/2 level and its drives.
#pragma once

#include "machine_config.h"

#include <cstdio>

// The OS/2 version and FixPak level from the boot drive's SYSLEVEL files, then one line per
// drive with its host folder and the free space it reports.
void ShowSystem(const machine::MachineConfig& machine, std::FILE* out);
