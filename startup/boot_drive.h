// The boot drive and the default paths that live on it. The program holds the paths with drive
// C; start-up moves them onto the drive the system booted from.
#pragma once

#include <string>

struct DefaultPaths {
    std::string ConfigSys = "C:\\CONFIG.SYS";
    std::string ConfigBackup = "C:\\CONFIG.ORV";
    std::string InstallLog = "C:\\OS2\\INSTALL\\KVINST.LOG";
    // Present when the product's graphics driver was installed before.
    std::string GraphicsDriver = "C:\\OS2\\DRIVERS\\TESSARN\\GRAPHICS.BPD";
};

// Written once at start-up, before any other thread exists; read-only afterwards.
extern DefaultPaths defaultPaths;
extern char BootDriveLetter;

// Sets BootDriveLetter from the system and writes it into the default paths and into the
// values of %INSTALLPATH% and %BOOTDRIVE%.
void PatchBootDrive();
