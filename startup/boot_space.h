// The room start-up demands on the boot drive before it installs anything.
#pragma once

#include "os2def.h"

// Needed on a boot drive without the product's graphics driver.
inline constexpr ULONG kBootSpaceMb = 15;
// Needed when the driver is there already: most of its files then only get replaced.
inline constexpr ULONG kBootSpaceWithDriverMb = 4;

inline constexpr const char* kBootSpaceText =
    "At least %d megabytes of free disk space must be available on the boot drive!";

// 0 when the boot drive has room; otherwise the megabytes it must have. Call after
// PatchBootDrive.
ULONG MissingBootDriveSpace();
