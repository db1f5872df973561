/*
 * Returns 0 or the megabytes the boot drive must have: 15 free suffices outright, and 4 once the
 * graphics driver file opens.
 */
#include "boot_space.h"

#include "boot_drive.h"
#include "free_space.h"
#include "os2_stdio.h"

ULONG MissingBootDriveSpace() {
    // Letter minus '@': 'C' gives drive 3.
    ULONG drive = static_cast<ULONG>(BootDriveLetter - '@');
    if (FreeMegabytes(drive) >= kBootSpaceMb) return 0;
    OS2FILE* driver = Os2Fopen(defaultPaths.GraphicsDriver.c_str(), "rb");
    if (!driver) return kBootSpaceMb;
    Os2Fclose(driver);
    return FreeMegabytes(drive) >= kBootSpaceWithDriverMb ? 0 : kBootSpaceWithDriverMb;
}
