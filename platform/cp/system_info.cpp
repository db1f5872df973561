// DosQuerySysInfo, DosQueryFSInfo and DosError.
#include "drive_paths.h"
#include "drive_space.h"
#include "machine_config.h"
#include "process_drives.h"
#include "syslevel.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 512 * 8 gives 4096-byte units; DosQueryFSInfo divides byte counts by kUnitBytes.
constexpr ULONG kBytesPerSector = 512;
constexpr ULONG kSectorsPerUnit = 8; // 4096-byte allocation units
constexpr ULONG kUnitBytes = kBytesPerSector * kSectorsPerUnit;
constexpr ULONG kVersionMajor = 20;
constexpr ULONG kMinorWarp3 = 30;
constexpr ULONG kMinorWarp4 = 40;

// Atomic, so concurrent DosError calls can store without a data race.
std::atomic<ULONG> hardErrorMode{FERR_ENABLEHARDERR};

// The version byte of the boot drive's SYSLEVEL.OS2 tells Warp 3 from Warp 4; a machine without
// a readable file counts as Warp 4.
ULONG VersionMinor(const machine::MachineConfig& config) {
    cp::ResolvedPath path;
    const std::string name = std::string(1, config.bootDrive) + ":\\OS2\\INSTALL\\SYSLEVEL.OS2";
    // The name goes through the same drive resolution as any program path; a failed resolve or a
    // missing file both give Warp 4.
    if (cp::ResolvePath(name.c_str(), path) != NO_ERROR || !path.exists) return kMinorWarp4;
    const auto level = machine::ReadSyslevelFile(path.host);
    // The file is read again on every QSV_VERSION_MINOR query, so replacing it changes the answer.
    return level && level->version == machine::kSyslevelWarp3 ? kMinorWarp3 : kMinorWarp4;
}

// ULONG is 32 bits, so larger amounts saturate: a 16 GiB host reports 0xFFFFFFFF.
ULONG ClampMemory(unsigned long long bytes) {
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(bytes);
}

// One QSV index to its value; any index without a case gives 0.
ULONG SystemValue(ULONG index, const machine::MachineConfig& config) {
    struct sysinfo info {};
    switch (index) {
    case QSV_MAX_PATH_LENGTH:
        return CCHMAXPATH;
    case QSV_MAX_TEXT_SESSIONS:
        return 16;
    case QSV_MAX_PM_SESSIONS:
        return 16;
    case QSV_MAX_VDM_SESSIONS:
        return 240;
    case QSV_BOOT_DRIVE:
        // The drive letter counted from '@': 'A' gives 1, 'C' gives 3.
        return static_cast<ULONG>(config.bootDrive - '@');
    case QSV_DYN_PRI_VARIATION:
        return 1;
    case QSV_MAX_WAIT:
        return 3;
    case QSV_MIN_SLICE:
        return 32;
    case QSV_MAX_SLICE:
        return 248;
    case QSV_PAGE_SIZE:
        return 4096;
    case QSV_VERSION_MAJOR:
        return kVersionMajor;
    case QSV_VERSION_MINOR:
        return VersionMinor(config);
    case QSV_VERSION_REVISION:
        return 0;
    case QSV_MS_COUNT:
        // Truncated to 32 bits, the millisecond count wraps about every 49.7 days.
        return static_cast<ULONG>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
    case QSV_TIME_LOW:
        // QSV_TIME_LOW and QSV_TIME_HIGH split the 64-bit seconds count into its low and high 32
        // bits.
        return static_cast<ULONG>(std::time(nullptr) & 0xFFFFFFFF);
    case QSV_TIME_HIGH:
        return static_cast<ULONG>(static_cast<unsigned long long>(std::time(nullptr)) >> 32);
    case QSV_TOTPHYSMEM:
    case QSV_TOTRESMEM:
    case QSV_TOTAVAILMEM:
    case QSV_MAXPRMEM:
    case QSV_MAXSHMEM:
        ::sysinfo(&info);
        // The 1ull makes the multiplication 64-bit, so it cannot overflow before ClampMemory.
        if (index == QSV_TOTPHYSMEM) return ClampMemory(1ull * info.totalram * info.mem_unit);
        if (index == QSV_TOTRESMEM) return 0;
        // The private and shared arenas of a 32-bit OS/2 process stay below 512 MB.
        if (index == QSV_TOTAVAILMEM) return ClampMemory(1ull * info.freeram * info.mem_unit);
        // Fixed sizes: 0x1C000000 is 448 MiB of private arena, and 0x0C000000 is 192 MiB of shared
        // arena.
        return index == QSV_MAXPRMEM ? 0x1C000000u : 0x0C000000u;
    case QSV_TIMER_INTERVAL:
        return 310; // tenths of a millisecond
    case QSV_MAX_COMP_LENGTH:
        return CCHMAXPATHCOMP - 1;
    default:
        return 0;
    }
}

ULONG ClampUnits(unsigned long long units) {
    return units > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(units);
}

} // namespace

APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
    // Indices run from 1 to QSV_MAX. For example, iStart 1 and iLast 3 give count 3 and need 12
    // bytes.
    if (iStart < 1 || iLast > QSV_MAX || iStart > iLast) return ERROR_INVALID_PARAMETER;
    const ULONG count = iLast - iStart + 1;
    // A null buffer is reported as a buffer overflow, not as an invalid parameter.
    if (!pBuf || cbBuf < count * sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
    const machine::MachineConfig& config = machine::CurrentMachine();
    auto* out = static_cast<PULONG>(pBuf);
    for (ULONG i = 0; i < count; ++i)
        out[i] = SystemValue(iStart + i, config);
    return NO_ERROR;
}

APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) {
    if (infolevel != FSIL_ALLOC) return ERROR_INVALID_LEVEL;
    if (disknum > 26) return ERROR_INVALID_DRIVE;
    // Drive 0 is the process's current drive, and 1 to 26 map to 'A' to 'Z'. A letter is valid
    // only if the machine configuration has it.
    const char letter = disknum == 0 ? cp::CurrentDriveLetter() : static_cast<char>('@' + disknum);
    const auto& drives = machine::CurrentMachine().drives;
    const auto drive = drives.find(letter);
    if (drive == drives.end()) return ERROR_INVALID_DRIVE;
    if (!pBuf || cbBuf < sizeof(FSALLOCATE)) return ERROR_BUFFER_OVERFLOW;

    struct statvfs vfs {};
    // Sizes come from the host file system that holds the drive's root folder.
    if (::statvfs(drive->second.root.c_str(), &vfs) != 0) return ERROR_NOT_READY;
    const unsigned long long hostTotal = 1ull * vfs.f_blocks * vfs.f_frsize;
    const unsigned long long hostFree = 1ull * vfs.f_bavail * vfs.f_frsize;
    // A drive with a set free space reports it less what this process has written there since.
    const unsigned long long free = cp::CountsSpace(letter) ? cp::FreeBytes(letter) : hostFree;
    // Total is raised to at least the free count, so cUnitAvail never exceeds cUnit.
    const unsigned long long total = std::max(hostTotal, free);

    auto& info = *static_cast<PFSALLOCATE>(pBuf);
    info.idFileSystem = 0;
    info.cSectorUnit = kSectorsPerUnit;
    info.cbSector = static_cast<USHORT>(kBytesPerSector);
    // For example, 10 GiB gives 10737418240 / 4096 = 2621440 units.
    info.cUnit = ClampUnits(total / kUnitBytes);
    info.cUnitAvail = ClampUnits(free / kUnitBytes);
    return NO_ERROR;
}

// No hard-error pop-ups exist here; the mode is only remembered.
APIRET DosError(ULONG error) {
    // Only these two flag bits are accepted; any other bit is refused and the stored mode stays as
    // it was.
    if (error & ~ULONG(FERR_ENABLEHARDERR | FERR_DISABLEEXCEPTION)) return ERROR_INVALID_PARAMETER;
    hardErrorMode = error;
    return NO_ERROR;
}
