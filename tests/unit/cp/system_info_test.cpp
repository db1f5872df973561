/*
 * Checks that system values, the current disk and the free space of a drive come from the test
 * machine's configuration and from the SYSLEVEL file on its boot drive. Value reads a single index
 * by passing it as both the first and the last of the range. The boot-drive test edits
 * machine.toml and reloads the machine before querying, and the SYSLEVEL file is placed only after
 * the first query without any reload.
 */
#include "machine_config.h"
#include "os2_cp.h"
#include "syslevel.h"
#include "test_machine.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

ULONG Value(ULONG index) {
    ULONG value = 0;
    EXPECT_EQ(DosQuerySysInfo(index, index, &value, sizeof value), NO_ERROR);
    return value;
}

TEST(SystemInfo, RangeReadByTheInstallerAndTheWarpLevel) {
    TestMachine m("", "");
    // The range starts at QSV_MAX_PATH_LENGTH, which puts index i at values[i - 1].
    ULONG values[QSV_MAX_COMP_LENGTH] = {};
    ASSERT_EQ(DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_COMP_LENGTH, values, sizeof values),
              NO_ERROR);
    EXPECT_EQ(values[0], 260u);
    EXPECT_EQ(values[4], 3u); // fifth value: the boot drive, C
    EXPECT_EQ(values[QSV_VERSION_MAJOR - 1], 20u);
    EXPECT_EQ(values[QSV_PAGE_SIZE - 1], 4096u);
    EXPECT_EQ(values[QSV_MAX_COMP_LENGTH - 1], 255u);
    EXPECT_EQ(values[QSV_VERSION_MINOR - 1], 40u); // no SYSLEVEL file: Warp 4
    // A buffer 4 bytes short of one value per index is refused rather than partly filled.
    EXPECT_EQ(DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_COMP_LENGTH, values, sizeof values - 4),
              ERROR_BUFFER_OVERFLOW);
    // A first index above the last is refused.
    EXPECT_EQ(DosQuerySysInfo(5, 4, values, sizeof values), ERROR_INVALID_PARAMETER);

    const auto warp3 = machine::BuildSyslevel(machine::kSyslevelWarp3, 40, "OS/2 Warp 3");
    m.Put('C', "OS2/INSTALL/SYSLEVEL.OS2", std::string(warp3.begin(), warp3.end()));
    // The new SYSLEVEL file shows in the next query without reloading the machine.
    EXPECT_EQ(Value(QSV_VERSION_MINOR), 30u);
}

TEST(SystemInfo, BootDriveFollowsTheMachine) {
    TestMachine m;
    std::ofstream(m.Folder() / "machine.toml", std::ios::app) << "";
    std::string text = TestMachine::Read(m.Folder() / "machine.toml");
    // The replaced text, boot_drive = "C" with its quotes, is 16 characters long.
    text.replace(text.find("boot_drive = \"C\""), 16, "boot_drive = \"D\"");
    std::ofstream(m.Folder() / "machine.toml") << text;
    // The edited file only counts once the machine is loaded again.
    machine::ReloadCurrentMachine();
    // Drives are numbered from A as 1, so D is 4.
    EXPECT_EQ(Value(QSV_BOOT_DRIVE), 4u);
    ULONG disk = 0, map = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
    EXPECT_EQ(disk, 4u);
}

TEST(SystemInfo, FreeSpaceFromTheMachine) {
    // The extra text goes under [drive.C], so only C has the fixed free space.
    TestMachine m("", "free_mb = 14\n");
    FSALLOCATE info{};
    EXPECT_EQ(DosError(FERR_DISABLEHARDERR), NO_ERROR);
    ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &info, sizeof info), NO_ERROR);
    EXPECT_EQ(DosError(FERR_ENABLEHARDERR), NO_ERROR);
    // Free bytes are units times sectors per unit times bytes per sector; the 1ull keeps the
    // product in 64 bits, here 14 MiB.
    const unsigned long long bytes = 1ull * info.cUnitAvail * info.cSectorUnit * info.cbSector;
    EXPECT_EQ(bytes, 14ull * 1048576);
    EXPECT_GE(info.cUnit, info.cUnitAvail);
    // A drive without free_mb reports the host's free space; a missing drive fails.
    ASSERT_EQ(DosQueryFSInfo(4, FSIL_ALLOC, &info, sizeof info), NO_ERROR);
    EXPECT_GT(info.cUnitAvail, 0u);
    // Drive 5, E, is not part of the machine.
    EXPECT_EQ(DosQueryFSInfo(5, FSIL_ALLOC, &info, sizeof info), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosQueryFSInfo(3, 2, &info, sizeof info), ERROR_INVALID_LEVEL);
}

} // namespace
