/*
 * Builds a new machine folder on disk. It checks the options, makes the drive folders, and writes
 * a CONFIG.SYS for the chosen Warp level, the SYSLEVEL files from BuildSyslevel, and finally
 * machine.toml, which LoadMachine reads. WriteFile and MakeFolder turn host failures into
 * MachineError, so a failed creation reports one line. machine.toml is written last, so an
 * interrupted run leaves a folder that LoadMachine reports as having no machine.toml.
 */
#include "machine_create.h"

#include "machine_config.h"
#include "syslevel.h"

#include <fstream>
#include <sstream>

namespace machine {
namespace {

namespace fs = std::filesystem;

// A typical CONFIG.SYS of the chosen Warp level; "@" stands for the boot drive letter.
const char* const kConfigWarp4 = R"(IFS=@:\OS2\HPFS.IFS /CACHE:2048 /CRECL:4 /AUTOCHECK:@
PROTSHELL=@:\OS2\PMSHELL.EXE
SET USER_INI=@:\OS2\OS2.INI
SET SYSTEM_INI=@:\OS2\OS2SYS.INI
SET OS2_SHELL=@:\OS2\CMD.EXE
SET AUTOSTART=PROGRAMS,TASKLIST,FOLDERS,LAUNCHPAD,WARPCENTER
SET RUNWORKPLACE=@:\OS2\PMSHELL.EXE
SET COMSPEC=@:\OS2\CMD.EXE
LIBPATH=.;@:\OS2\DLL;@:\MPTN\DLL;@:\TCPIP\DLL;@:\OS2\MDOS;@:\;@:\OS2\APPS\DLL;
SET PATH=@:\OS2;@:\OS2\SYSTEM;@:\MPTN\BIN;@:\TCPIP\BIN;@:\OS2\INSTALL;@:\;@:\OS2\MDOS;@:\OS2\APPS;
SET DPATH=@:\OS2;@:\OS2\SYSTEM;@:\MPTN;@:\TCPIP\BIN;@:\OS2\INSTALL;@:\;@:\OS2\BITMAP;@:\OS2\MDOS;@:\OS2\APPS;
SET PROMPT=$i[$p]
SET HELP=@:\OS2\HELP;@:\OS2\HELP\TUTORIAL;
SET GLOSSARY=@:\OS2\HELP\GLOSS;
SET ETC=@:\MPTN\ETC
SET IPF_KEYS=SBCS
PRIORITY_DISK_IO=YES
FILES=20
BASEDEV=IBMKBD.SYS
BASEDEV=IBM1FLPY.ADD
BASEDEV=IBM1S506.ADD
BASEDEV=OS2DASD.DMD
SET BOOKSHELF=@:\OS2\BOOK;@:\OS2\HELP
SET EPMPATH=@:\OS2\APPS
DISKCACHE=D,LW
MAXWAIT=3
MEMMAN=SWAP,PROTECT
SWAPPATH=@:\OS2\SYSTEM 2048 4096
BUFFERS=90
IOPL=YES
THREADS=1024
DEVICE=@:\OS2\BOOT\TESTCFG.SYS
DEVICE=@:\OS2\BOOT\DOS.SYS
DEVICE=@:\OS2\BOOT\PMDD.SYS
DEVICE=@:\OS2\BOOT\OEMHLP.SYS
SET VIDEO_DEVICES=VIO_SVGA
SET VIO_SVGA=DEVICE(BVHVGA,BVHSVGA)
DEVICE=@:\OS2\MDOS\VSVGA.SYS
)";

// Uses the same '@' convention as the Warp 4 text, without the MPTN and TCPIP paths, and with a
// smaller cache, fewer buffers and a lower thread limit.
const char* const kConfigWarp3 = R"(IFS=@:\OS2\HPFS.IFS /CACHE:1024 /CRECL:4 /AUTOCHECK:@
PROTSHELL=@:\OS2\PMSHELL.EXE
SET USER_INI=@:\OS2\OS2.INI
SET SYSTEM_INI=@:\OS2\OS2SYS.INI
SET OS2_SHELL=@:\OS2\CMD.EXE
SET AUTOSTART=PROGRAMS,TASKLIST,FOLDERS,CONNECTIONS,LAUNCHPAD
SET RUNWORKPLACE=@:\OS2\PMSHELL.EXE
SET COMSPEC=@:\OS2\CMD.EXE
LIBPATH=.;@:\OS2\DLL;@:\OS2\MDOS;@:\;@:\OS2\APPS\DLL;
SET PATH=@:\OS2;@:\OS2\SYSTEM;@:\OS2\MDOS\WINOS2;@:\OS2\INSTALL;@:\;@:\OS2\MDOS;@:\OS2\APPS;
SET DPATH=@:\OS2;@:\OS2\SYSTEM;@:\OS2\MDOS\WINOS2;@:\OS2\INSTALL;@:\;@:\OS2\BITMAP;@:\OS2\MDOS;@:\OS2\APPS;
SET PROMPT=$i[$p]
SET HELP=@:\OS2\HELP;@:\OS2\HELP\TUTORIAL;
SET GLOSSARY=@:\OS2\HELP\GLOSS;
SET IPF_KEYS=SBCS
PRIORITY_DISK_IO=YES
FILES=20
BASEDEV=IBMKBD.SYS
BASEDEV=IBM1FLPY.ADD
BASEDEV=IBM1S506.ADD
BASEDEV=OS2DASD.DMD
SET BOOKSHELF=@:\OS2\BOOK
DISKCACHE=D,LW
MAXWAIT=3
MEMMAN=SWAP,PROTECT
SWAPPATH=@:\OS2\SYSTEM 2048 2048
BUFFERS=30
IOPL=YES
THREADS=256
DEVICE=@:\OS2\BOOT\TESTCFG.SYS
DEVICE=@:\OS2\BOOT\DOS.SYS
DEVICE=@:\OS2\BOOT\PMDD.SYS
DEVICE=@:\OS2\BOOT\OEMHLP.SYS
SET VIDEO_DEVICES=VIO_SVGA
SET VIO_SVGA=DEVICE(BVHVGA,BVHSVGA)
)";

// Expands each '@' to the boot drive and each '\n' to CRLF; with boot drive D, "IFS=@:\OS2"
// becomes "IFS=D:\OS2". Any warp other than 3 gets the Warp 4 text.
std::string ConfigSys(const CreateOptions& options) {
    std::string text = options.warp == 3 ? kConfigWarp3 : kConfigWarp4;
    std::string out;
    for (char c : text) {
        if (c == '@')
            out += options.bootDrive;
        else if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

// Truncates any existing file. The stream state after write covers both a failed open and a short
// write.
void WriteFile(const fs::path& file, const void* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw MachineError(file.string() + ": cannot be written");
}

// create_directories makes every missing parent, and a folder that already exists is not an error.
void MakeFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw MachineError(folder.string() + ": " + error.message());
}

} // namespace

// Checks run in order and return the first problem found. For example, warp 4 with fixpak 5 and an
// fpk level fails, because SYSLEVEL.FPK is allowed only below FixPak 5.
std::string CreateOptionsProblem(const CreateOptions& options) {
    const char boot = options.bootDrive;
    if (boot < 'C' || boot > 'Z')
        return "--boot: " + std::string(1, boot) + " is not a hard-disk drive C to Z";
    if (options.warp != 3 && options.warp != 4)
        return "--warp: " + std::to_string(options.warp) + " is neither 3 nor 4";
    if (options.fixpak < 0 || options.fixpak > 999)
        return "--fixpak: " + std::to_string(options.fixpak) + " is outside 0..999";
    if (options.fpkFixpak && (options.warp != 4 || options.fixpak >= 5))
        return "--fpk: only Warp 4 below FixPak 5 carries SYSLEVEL.FPK";
    return {};
}

void CreateMachine(const fs::path& folder, const CreateOptions& options) {
    const char boot = options.bootDrive;
    // Validated here as well, because LoadOrCreate calls CreateMachine directly with default
    // options.
    if (const std::string problem = CreateOptionsProblem(options); !problem.empty())
        throw MachineError(problem);
    std::error_code error;
    // Only the presence of machine.toml marks an existing machine; other files in the folder do
    // not stop creation.
    if (fs::exists(folder / "machine.toml", error))
        throw MachineError((folder / "machine.toml").string() + ": a machine already exists here");

    std::ostringstream toml;
    toml << "boot_drive = \"" << boot << "\"\n\n";
    // Drive C is always defined. When the boot drive is another letter, the toml lists two drives,
    // both with roots relative to the machine folder.
    toml << "[drive.C]\nroot = \"drives/C\"\n";
    MakeFolder(folder / "drives" / "C");
    if (boot != 'C') {
        toml << "\n[drive." << boot << "]\nroot = \"drives/" << boot << "\"\n";
        MakeFolder(folder / "drives" / std::string(1, boot));
    }
    toml << "\n[modules]\ninstalled = [\"FTPAPI\"]\nloaded = []\n";
    toml << "\n[pci]\nhost = false\n";
    toml << "\n[display]\nwidth = 1024\nheight = 768\n";

    // System folders, CONFIG.SYS and the SYSLEVEL files all go on the boot drive, not necessarily
    // C.
    const fs::path bootRoot = folder / "drives" / std::string(1, boot);
    // The desktop's system folders are directories too, as the object store names them.
    for (const char* sub :
         {"OS2/DLL", "OS2/DRIVERS", "OS2/INSTALL", "MPTN/ETC", "DESKTOP/OS!2 System/System Setup"})
        MakeFolder(bootRoot / sub);

    const std::string config = ConfigSys(options);
    WriteFile(bootRoot / "CONFIG.SYS", config.data(), config.size());

    const std::uint8_t version = options.warp == 3 ? kSyslevelWarp3 : kSyslevelWarp4;
    const std::string name = options.warp == 3 ? "OS/2 Warp 3" : "OS/2 Warp 4";
    const auto os2 = BuildSyslevel(version, options.fixpak, name);
    WriteFile(bootRoot / "OS2/INSTALL/SYSLEVEL.OS2", os2.data(), os2.size());
    if (options.fpkFixpak) {
        // SYSLEVEL.FPK always carries the Warp 4 version byte, consistent with
        // CreateOptionsProblem allowing it only for Warp 4.
        const auto fpk = BuildSyslevel(kSyslevelWarp4, *options.fpkFixpak, "OS/2 Warp 4 FixPak");
        WriteFile(bootRoot / "OS2/INSTALL/SYSLEVEL.FPK", fpk.data(), fpk.size());
    }

    // machine.toml last: a folder without it is not yet a machine.
    const std::string text = toml.str();
    WriteFile(folder / "machine.toml", text.data(), text.size());
}

} // namespace machine
