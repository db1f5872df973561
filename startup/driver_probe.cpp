/*
 * Asks the system for the named module's handle; any failure counts as not loaded.
 */
#include "driver_probe.h"

#include "os2_process.h"

int IsDriverLoaded() {
    HMODULE module = 0;
    return DosQueryModuleHandle("ZIZORO.DLL", &module) == NO_ERROR ? 1 : 0;
}
