#include "os_level.h"

#include "os2_cp.h"
#include "payload_fields.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr ULONG kHeaderSize = 37;
constexpr ULONG kRecordOffsetAt = 33; // 32-bit little-endian offset of the data record
constexpr ULONG kRecordSize = 128;
constexpr std::size_t kVersionAt = 3;
constexpr std::size_t kLevelTextAt = 7; // current service level, e.g. "XR04015"
constexpr std::size_t kLevelTextLength = 8;
constexpr std::size_t kFixpakDigitsAt = 4;
constexpr std::int64_t kFixpakLimit = 0xFFFF; // the number has 16 bits in an OsLevel

struct SyslevelRecord {
    ULONG version = 0;
    ULONG fixpak = 0;
};

bool ReadFully(HFILE file, void* buffer, ULONG size) {
    ULONG got = 0;
    return DosRead(file, buffer, size, &got) == NO_ERROR && got == size;
}

// Reads a SYSLEVEL file. A missing file and one too short for its header and record both
// give false: neither says anything about the level.
bool ReadSyslevel(const std::string& path, SyslevelRecord& out) {
    HFILE file = 0;
    ULONG action = 0;
    if (DosOpen(path.c_str(), &file, &action, 0, FILE_NORMAL,
                OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
        return false;
    std::array<std::uint8_t, kHeaderSize> header{};
    std::array<std::uint8_t, kRecordSize> record{};
    bool ok = ReadFully(file, header.data(), kHeaderSize);
    if (ok) {
        std::uint32_t at = header[kRecordOffsetAt] | header[kRecordOffsetAt + 1] << 8 |
                           header[kRecordOffsetAt + 2] << 16 |
                           std::uint32_t(header[kRecordOffsetAt + 3]) << 24;
        ULONG position = 0;
        ok = at <= 0x7FFFFFFFu &&
             DosSetFilePtr(file, static_cast<LONG>(at), FILE_BEGIN, &position) == NO_ERROR &&
             ReadFully(file, record.data(), kRecordSize);
    }
    DosClose(file);
    if (!ok) return false;

    // The level text is at most eight characters and may end early with a NUL.
    std::string_view text(reinterpret_cast<const char*>(record.data()) + kLevelTextAt,
                          kLevelTextLength);
    text = text.substr(0, text.find('\0'));
    std::int64_t fixpak =
        text.size() > kFixpakDigitsAt ? ParseFieldNumber(text.substr(kFixpakDigitsAt)) : 0;
    out.version = record[kVersionAt];
    out.fixpak = static_cast<ULONG>(std::clamp<std::int64_t>(fixpak, 0, kFixpakLimit));
    return true;
}

std::string OnBootDrive(const char* path) {
    ULONG bootDrive = 3;
    if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &bootDrive, sizeof bootDrive) != NO_ERROR ||
        bootDrive < 1 || bootDrive > 26)
        bootDrive = 3;
    std::string text(path);
    text[0] = static_cast<char>('@' + bootDrive);
    return text;
}

} // namespace

OsLevel QueryOsLevel() {
    SyslevelRecord os2;
    if (!ReadSyslevel(OnBootDrive("C:\\OS2\\INSTALL\\SYSLEVEL.OS2"), os2)) return kUnknownOsLevel;
    // A Warp 4 FixPak installed on top records its level in a file of its own.
    if (os2.version == kWarp4Version && os2.fixpak < 5) {
        SyslevelRecord fpk;
        if (ReadSyslevel(OnBootDrive("C:\\OS2\\INSTALL\\SYSLEVEL.FPK"), fpk))
            return fpk.fixpak << 16 | kWarp4Version;
    }
    return os2.fixpak << 16 | os2.version;
}

const char* OsLevelRefusal(OsLevel level) {
    ULONG version = level & 0xFF;
    ULONG fixpak = level >> 16;
    if (version < kWarp3Version) return "OS/2 2.x is not supported!";
    if (version == kWarp3Version && fixpak < 32)
        return "FixPak 32 or later for OS/2 Warp is required!";
    if (version == kWarp4Version && fixpak < 5)
        return "FixPak 5 or later for OS/2 Warp 4 is required!";
    return nullptr;
}
