// Files without a name (DosOpenUnnamed, DosNameFile in os2_cp.h): unnamed host files, linked to
// their name when they are whole.
#pragma once

namespace cp {

// Makes DosOpenUnnamed answer ERROR_NOT_SUPPORTED on every drive, as on a file system that keeps
// no file without a name: for trying what callers fall back to.
void RefuseUnnamedFiles(bool refuse);

} // namespace cp
