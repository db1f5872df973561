// Free space of a drive, as the start-up check and the destination page's drive list need it.
#pragma once

#include "os2def.h"

// driveNumber: 1 for A:, 3 for C: and so on. Whole megabytes, 0 when the drive cannot be queried.
ULONG FreeMegabytes(ULONG driveNumber);
