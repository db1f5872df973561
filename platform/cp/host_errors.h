// Host errno values as the OS/2 return codes a program expects from the same failure.
#pragma once

#include "os2_cp.h"

namespace cp {

// `missingIsPath`: ENOENT means the folder above the name is missing, not the name itself.
APIRET ErrorFromErrno(int error, bool missingIsPath = false);

} // namespace cp
