// The start-up checks on small machines: the OS level from the SYSLEVEL files and what it
// refuses, the default paths on another boot drive, and the room demanded on the boot drive.
#include "boot_drive.h"
#include "boot_space.h"
#include "entry_machine.h"
#include "free_space.h"
#include "installer_variables.h"
#include "os_level.h"
#include "syslevel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The texts OsLevelRefusal is expected to return; a case with nullptr expects no refusal at all.
const char* const kWarp3Refusal = "FixPak 32 or later for OS/2 Warp is required!";
const char* const kWarp4Refusal = "FixPak 5 or later for OS/2 Warp 4 is required!";
const char* const kOs2xRefusal = "OS/2 2.x is not supported!";

// Version and FixPak that BuildSyslevel turns into a SYSLEVEL file's bytes; Bytes narrows the
// version to one byte.
struct Syslevel {
    int version;
    int fixpak;
};

// One expected outcome: the files put on bootDrive, the level QueryOsLevel should report, and the
// refusal that level should draw. The level keeps the FixPak from bit 16 up and the version below
// it, so "Warp 3 FixPak 31" expects 31 << 16 | 0x30, that is 0x1F0030.
struct OsLevelCase {
    const char* what;
    char bootDrive;
    std::optional<Syslevel> os2;
    std::optional<Syslevel> fpk;
    std::string os2Raw; // used instead of os2 when not empty: a damaged file
    OsLevel level;
    const char* refusal;
};

std::vector<std::uint8_t> Bytes(const Syslevel& s) {
    return machine::BuildSyslevel(static_cast<std::uint8_t>(s.version), s.fixpak, "OS/2");
}

// As the table shows, a SYSLEVEL.FPK with a higher FixPak raises the level's FixPak while the
// version stays that of SYSLEVEL.OS2 (FixPak 3 with FPK 9 gives 9), and a lower one is passed over
// (FixPak 5 with FPK 1 stays 5). A missing or damaged SYSLEVEL.OS2 gives kUnknownOsLevel, which
// draws no refusal.
TEST(StartUpChecks, OsLevelComesFromTheSyslevelFilesOfTheBootDrive) {
    const OsLevelCase cases[] = {
        {"Warp 3 FixPak 31", 'C', Syslevel{0x30, 31}, {}, "", 31u << 16 | 0x30, kWarp3Refusal},
        {"Warp 3 FixPak 32", 'C', Syslevel{0x30, 32}, {}, "", 32u << 16 | 0x30, nullptr},
        {"Warp 4 FixPak 3, FPK 9", 'C', Syslevel{0x40, 3}, Syslevel{0x30, 9}, "", 9u << 16 | 0x40,
         nullptr},
        {"Warp 4 FixPak 3 alone", 'C', Syslevel{0x40, 3}, {}, "", 3u << 16 | 0x40, kWarp4Refusal},
        {"Warp 4 FixPak 5 ignores FPK", 'C', Syslevel{0x40, 5}, Syslevel{0x40, 1}, "",
         5u << 16 | 0x40, nullptr},
        {"Warp 4 FixPak 3, FPK 4", 'C', Syslevel{0x40, 3}, Syslevel{0x40, 4}, "", 4u << 16 | 0x40,
         kWarp4Refusal},
        {"later level without FixPak", 'C', Syslevel{0x45, 0}, {}, "", 0x45, nullptr},
        {"OS/2 2.x", 'C', Syslevel{0x20, 99}, {}, "", 99u << 16 | 0x20, kOs2xRefusal},
        {"no SYSLEVEL.OS2", 'C', {}, {}, "", kUnknownOsLevel, nullptr},
        {"SYSLEVEL.OS2 shorter than its header", 'C', {}, {}, "SYSLEVEL", kUnknownOsLevel, nullptr},
        {"record offset past the end",
         'C',
         {},
         {},
         std::string(33, 'x') + std::string("\xE8\x03\0\0", 4),
         kUnknownOsLevel,
         nullptr},
        {"Warp 3 FixPak 31 on boot drive D",
         'D',
         Syslevel{0x30, 31},
         {},
         "",
         31u << 16 | 0x30,
         kWarp3Refusal},
    };
    for (const OsLevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        EntryMachine m(c.bootDrive);
        if (c.os2) m.Put(c.bootDrive, "OS2/INSTALL/SYSLEVEL.OS2", Bytes(*c.os2));
        // The raw text is written after the built file and would replace it; no case sets both.
        if (!c.os2Raw.empty()) m.Put(c.bootDrive, "OS2/INSTALL/SYSLEVEL.OS2", c.os2Raw);
        if (c.fpk) m.Put(c.bootDrive, "OS2/INSTALL/SYSLEVEL.FPK", Bytes(*c.fpk));
        // A level on the other drive must not count.
        char other = c.bootDrive == 'C' ? 'D' : 'C';
        // This level draws no refusal, so a check that wrongly read the other drive would show up
        // as 0x45 in place of the expected level.
        m.Put(other, "OS2/INSTALL/SYSLEVEL.OS2", Bytes({0x45, 0}));
        OsLevel level = QueryOsLevel();
        EXPECT_EQ(level, c.level);
        const char* refusal = OsLevelRefusal(level);
        // A null refusal is turned into an empty string on both sides, so no null pointer is ever
        // compared as a string.
        EXPECT_EQ(refusal ? std::string(refusal) : "", c.refusal ? std::string(c.refusal) : "");
    }
}

// With D as the boot drive, PatchBootDrive moves every default path and %INSTALLPATH% from C: to
// D: and sets %BOOTDRIVE%, but leaves %WINPATH% on C:.
TEST(StartUpChecks, BootDriveDMovesTheDefaultPathsAndVariables) {
    EntryMachine m('D');
    Variables().ResetToInitialValues();
    Variables().Set("%INSTALLPATH%", "C:\\");
    PatchBootDrive();
    EXPECT_EQ(BootDriveLetter, 'D');
    EXPECT_EQ(defaultPaths.ConfigSys, "D:\\CONFIG.SYS");
    EXPECT_EQ(defaultPaths.ConfigBackup, "D:\\CONFIG.ORV");
    EXPECT_EQ(defaultPaths.InstallLog, "D:\\OS2\\INSTALL\\KVINST.LOG");
    EXPECT_EQ(defaultPaths.GraphicsDriver, "D:\\OS2\\DRIVERS\\TESSARN\\GRAPHICS.BPD");
    EXPECT_EQ(Variables().Value("%INSTALLPATH%"), "D:\\");
    EXPECT_EQ(Variables().Value("%BOOTDRIVE%"), "D");
    EXPECT_EQ(ExpandVariables("%WINPATH%"), "C:\\OS2\\MDOS\\WINOS2"); // not a default path

    // Patching again with C as the boot drive puts the paths back on C:. The reset afterwards
    // means later tests start from the initial variables.
    EntryMachine back('C');
    PatchBootDrive();
    EXPECT_EQ(defaultPaths.InstallLog, "C:\\OS2\\INSTALL\\KVINST.LOG");
    Variables().ResetToInitialValues();
}

// Without the driver file the boot drive needs 15 MB, and with it 4 MB. A shortfall reports the
// whole requirement rather than the difference: 14 MB free without the driver reports
// kBootSpaceMb.
TEST(StartUpChecks, BootDriveNeedsFifteenMegabytesOrFourWithTheDriverThere) {
    struct Case {
        long long freeMb;
        bool driverPresent;
        ULONG missing;
    } cases[] = {
        {15, false, 0}, {14, false, kBootSpaceMb},         {0, false, kBootSpaceMb}, {14, true, 0},
        {4, true, 0},   {3, true, kBootSpaceWithDriverMb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.freeMb) + (c.driverPresent ? " MB, driver" : " MB"));
        EntryMachine m('C', c.freeMb);
        if (c.driverPresent) m.Put('C', "OS2/DRIVERS/TESSARN/GRAPHICS.BPD", "driver");
        PatchBootDrive();
        // FreeMegabytes counts drives from A as 1, so 3 is C:.
        EXPECT_EQ(FreeMegabytes(3), static_cast<ULONG>(c.freeMb));
        EXPECT_EQ(MissingBootDriveSpace(), c.missing);
    }
}

// A drive number that is unmapped, or past 26, reports 0 rather than failing.
TEST(StartUpChecks, DrivesThatCannotBeQueriedHaveNoFreeSpace) {
    EntryMachine m('C', 500);
    EXPECT_EQ(FreeMegabytes(3), 500u);
    EXPECT_EQ(FreeMegabytes(5), 0u);  // E: is not mapped
    EXPECT_EQ(FreeMegabytes(27), 0u); // beyond Z:
}

} // namespace
