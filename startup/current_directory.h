// Changing the process's current drive and directory; several steps fetch or extract files by
// bare name into the boot drive's root.
#pragma once

#include "os2def.h"

// Makes the boot drive's root the current drive and directory; the result of DosSetCurrentDir.
APIRET ChangeToBootRoot();

// Makes the path's drive the current drive and the path its current directory. A failure to
// change the drive is ignored; the directory change's result is returned.
APIRET ChangeDriveAndDir(const char* path);
