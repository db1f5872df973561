// The emulated machine as machine.toml describes it. Loaded once per process from the folder
// OS2_MACHINE names (or the default folder); read-only afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace machine {

struct DriveConfig {
    char letter = 'C';                   // upper case
    std::filesystem::path root;          // absolute host folder
    std::optional<std::uint64_t> freeMb; // the free space the drive reports, if set
};

struct PciFunction {
    int bus = 0, slot = 0, function = 0;
    std::uint16_t vendor = 0xFFFF, device = 0xFFFF;
    std::uint8_t classCode = 0, subclass = 0, progIf = 0, revision = 0;
    std::uint16_t command = 0;
    bool mirror = false; // answers at all eight function numbers of its slot
};

struct MachineConfig {
    std::filesystem::path folder; // absolute folder holding machine.toml
    char bootDrive = 'C';
    std::map<char, DriveConfig> drives;                  // by upper-case letter
    std::vector<std::string> modulesInstalled{"FTPAPI"}; // what DosLoadModule finds
    std::vector<std::string> modulesLoaded;              // what DosQueryModuleHandle finds
    bool pciHost = false;                                // read the host's PCI configuration space
    bool pciBios = true;                                 // false: OEMHLP$ reports no PCI BIOS
    bool oemhlpDevice = true;                            // false: the machine has no OEMHLP$ device
    bool dosDevice = true;                           // false: the machine has no \DEV\DOS$ device
    std::vector<PciFunction> pciFunctions;           // the synthetic bus
    std::map<std::string, std::string> networkHosts; // name -> "address[:port]"
    int displayWidth = 1024, displayHeight = 768;
};

// A machine folder that cannot be used; what() is one line naming the file and the key.
struct MachineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads folder/machine.toml. Throws MachineError.
MachineConfig LoadMachine(const std::filesystem::path& folder);

// ${XDG_DATA_HOME:-~/.local/share}/kvinst/machine
std::filesystem::path DefaultMachineFolder();

// The folder OS2_MACHINE names, else the default one.
std::filesystem::path SelectedMachineFolder();

// The machine of this process, loaded (and, for the default folder, created) on first use.
// A bad machine.toml ends the process with one clear line naming the file and the key.
const MachineConfig& CurrentMachine();

// Appends one line (a restart request, a session and its result, ...) to events.log in the
// machine folder. Safe from any thread.
void AppendEvent(const std::string& line);

// Forgets the loaded machine so that the next CurrentMachine() reads OS2_MACHINE again. For tests
// that make several machines in one process; references handed out earlier stay valid.
void ReloadCurrentMachine();

} // namespace machine
