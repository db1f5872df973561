/*
 * Moves the default paths and %INSTALLPATH% onto the boot drive reported by DosQuerySysInfo and
 * sets %BOOTDRIVE%. When the query fails or the drive number is outside 1..26, everything stays on
 * C.
 */
#include "boot_drive.h"

#include "installer_variables.h"
#include "os2_cp.h"

#include <array>

DefaultPaths defaultPaths;
char BootDriveLetter = 'C';

void PatchBootDrive() {
    // The query fills every value from QSV_MAX_PATH_LENGTH to QSV_MAX_COMP_LENGTH, so indexes are
    // offset by QSV_MAX_PATH_LENGTH.
    std::array<ULONG, QSV_MAX_COMP_LENGTH - QSV_MAX_PATH_LENGTH + 1> values{};
    if (DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_COMP_LENGTH, values.data(), sizeof values) !=
        NO_ERROR)
        return; // the paths keep drive C
    ULONG bootDrive = values[QSV_BOOT_DRIVE - QSV_MAX_PATH_LENGTH];
    if (bootDrive < 1 || bootDrive > 26) return;
    // 1 gives 'A', 3 gives 'C'.
    BootDriveLetter = static_cast<char>('@' + bootDrive);

    for (std::string* path : {&defaultPaths.ConfigSys, &defaultPaths.ConfigBackup,
                              &defaultPaths.InstallLog, &defaultPaths.GraphicsDriver})
        (*path)[0] = BootDriveLetter;
    std::string installPath = Variables().Value("%INSTALLPATH%");
    if (!installPath.empty()) {
        installPath[0] = BootDriveLetter;
        Variables().Set("%INSTALLPATH%", installPath);
    }
    Variables().Set("%BOOTDRIVE%", std::string(1, BootDriveLetter));
}
