/*
 * Prints the emulated system's OS/2 level and then its drives. ShowLevel reads SYSLEVEL.OS2, and
 * SYSLEVEL.FPK if it is present, from the boot drive's \OS2\INSTALL, and FindOnDrive matches each
 * path part without regard to case. ShowDrives prints every configured drive with free space taken
 * from machine.toml or from the host file system.
 */
#include "show_system.h"

#include "ascii_case.h"
#include "syslevel.h"

#include <cctype>
#include <optional>
#include <string>
#include <sys/statvfs.h>

namespace {

namespace fs = std::filesystem;

// The file below `root` whose names match `relative` without regard to case, as OS/2 finds it.
std::optional<fs::path> FindOnDrive(const fs::path& root, const fs::path& relative) {
    fs::path at = root;
    // Each part is taken as written when that name exists; otherwise the directory is scanned for
    // a name equal to it apart from case. When several names match, the last one listed is kept,
    // and a failed scan counts as no match.
    for (const auto& part : relative) {
        std::error_code error;
        if (fs::exists(at / part, error)) {
            at /= part;
            continue;
        }
        std::optional<fs::path> match;
        for (fs::directory_iterator it(at, error), end; !error && it != end; it.increment(error))
            if (cp::EqualsIgnoringCase(it->path().filename().string(), part.string()))
                match = it->path();
        if (!match) return std::nullopt;
        at = *match;
    }
    return at;
}

std::string VersionName(std::uint8_t version) {
    // Only the two Warp constants get names; any other byte not below the Warp 3 constant gets the
    // generic text with the byte in hex.
    if (version < machine::kSyslevelWarp3) return "OS/2 2.x";
    if (version == machine::kSyslevelWarp3) return "OS/2 Warp 3";
    if (version == machine::kSyslevelWarp4) return "OS/2 Warp 4";
    char text[48];
    std::snprintf(text, sizeof text, "a level after Warp 4 (version byte 0x%02X)", version);
    return text;
}

std::optional<machine::SyslevelInfo> ReadOnDrive(const fs::path& root, const char* name) {
    const auto file = FindOnDrive(root, fs::path("OS2") / "INSTALL" / name);
    return file ? machine::ReadSyslevelFile(*file) : std::nullopt;
}

void ShowLevel(const machine::MachineConfig& m, std::FILE* out) {
    const fs::path& root = m.drives.at(m.bootDrive).root;
    const auto os2 = ReadOnDrive(root, "SYSLEVEL.OS2");
    if (!os2) {
        std::fprintf(out,
                     "os/2        no readable \\OS2\\INSTALL\\SYSLEVEL.OS2 on %c: "
                     "(programs take it for a later level)\n",
                     m.bootDrive);
        return;
    }
    std::fprintf(out, "os/2        %s, FixPak %d\n", VersionName(os2->version).c_str(),
                 os2->fixpak);
    // The FixPak line appears only when SYSLEVEL.FPK is found and readable.
    if (const auto fpk = ReadOnDrive(root, "SYSLEVEL.FPK"))
        std::fprintf(out, "fixpak      FixPak %d in SYSLEVEL.FPK\n", fpk->fixpak);
}

void ShowDrives(const machine::MachineConfig& m, std::FILE* out) {
    for (const auto& [letter, drive] : m.drives) {
        std::fprintf(out, "drive %c:    %s  ", letter, drive.root.c_str());
        struct statvfs vfs {};
        // A size set in the machine description wins over the host's figure. Host space is
        // available blocks times fragment size, shifted right by 20 and computed in 64 bits:
        // 262144 blocks of 4096 bytes give 1024 MB.
        if (drive.freeMb)
            std::fprintf(out, "%llu MB free (set in machine.toml)\n",
                         static_cast<unsigned long long>(*drive.freeMb));
        else if (::statvfs(drive.root.c_str(), &vfs) == 0)
            std::fprintf(out, "%llu MB free (the host's)\n",
                         static_cast<unsigned long long>(1ull * vfs.f_bavail * vfs.f_frsize >> 20));
        else
            std::fprintf(out, "free space unknown\n");
    }
}

} // namespace

void ShowSystem(const machine::MachineConfig& machine, std::FILE* out) {
    ShowLevel(machine, out);
    ShowDrives(machine, out);
}
