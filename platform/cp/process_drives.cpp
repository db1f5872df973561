/*
 * Keeps the process's current drive and the current directory of each drive in one static guarded
 * by a mutex, and implements the OS/2 calls that set and query them. Each access takes the mutex
 * and calls Refresh first, so whenever CurrentMachine returns a different config object the state
 * restarts on that machine's boot drive with every directory at the root. Directories are stored
 * as lists of names below the root and joined with backslashes only when DosQueryCurrentDir asks
 * for text.
 */
#include "process_drives.h"

#include "drive_paths.h"
#include "machine_config.h"

#include <cstring>
#include <map>
#include <mutex>

namespace cp {
namespace {

struct ProcessDrives {
    std::mutex mutex;
    // Compared by address only: Refresh takes any other MachineConfig object as a new machine.
    const machine::MachineConfig* machine = nullptr; // the machine the state below belongs to
    char currentDrive = 'C';
    // A drive missing from the map has its root as current directory.
    std::map<char, std::vector<std::string>> currentDirectory;
};

ProcessDrives& State() {
    static ProcessDrives state;
    return state;
}

// Call with the mutex held. A reloaded machine (tests) starts afresh on its boot drive.
void Refresh(ProcessDrives& state) {
    const machine::MachineConfig& config = machine::CurrentMachine();
    if (state.machine == &config) return;
    state.machine = &config;
    state.currentDrive = config.bootDrive;
    state.currentDirectory.clear();
}

} // namespace

char CurrentDriveLetter() {
    ProcessDrives& state = State();
    std::lock_guard lock(state.mutex);
    Refresh(state);
    return state.currentDrive;
}

std::vector<std::string> CurrentDirectoryOf(char drive) {
    ProcessDrives& state = State();
    std::lock_guard lock(state.mutex);
    Refresh(state);
    const auto it = state.currentDirectory.find(drive);
    return it == state.currentDirectory.end() ? std::vector<std::string>{} : it->second;
}

} // namespace cp

APIRET DosSetDefaultDisk(ULONG disknum) {
    if (disknum < 1 || disknum > 26) return ERROR_INVALID_DRIVE;
    // '@' comes just before 'A', so 1 gives 'A' and 3 gives 'C'; a letter with no root on this
    // machine is refused.
    const char letter = static_cast<char>('@' + disknum);
    if (cp::DriveRoot(letter).empty()) return ERROR_INVALID_DRIVE;
    cp::ProcessDrives& state = cp::State();
    std::lock_guard lock(state.mutex);
    cp::Refresh(state);
    state.currentDrive = letter;
    return NO_ERROR;
}

APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical) {
    if (!pdisknum || !plogical) return ERROR_INVALID_PARAMETER;
    const char current = cp::CurrentDriveLetter();
    *pdisknum = static_cast<ULONG>(current - '@');
    ULONG map = 0;
    // Each configured drive sets bit letter - 'A': drives C and D give binary 1100, which is 12.
    for (const auto& [letter, drive] : machine::CurrentMachine().drives)
        map |= 1u << (letter - 'A');
    *plogical = map;
    return NO_ERROR;
}

APIRET DosSetCurrentDir(PCSZ pszDir) {
    cp::ResolvedPath path;
    if (APIRET rc = cp::ResolvePath(pszDir, path)) return rc;
    // The process's own executable cannot become a current directory, even though it resolves.
    if (path.selfExecutable) return ERROR_PATH_NOT_FOUND;
    std::error_code error;
    if (!path.exists || !std::filesystem::is_directory(path.host, error))
        return ERROR_PATH_NOT_FOUND;
    cp::ProcessDrives& state = cp::State();
    std::lock_guard lock(state.mutex);
    cp::Refresh(state);
    // Replaces the directory of that one drive; the current drive and other drives keep theirs.
    state.currentDirectory[path.drive] = path.components;
    return NO_ERROR;
}

APIRET DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf) {
    if (!pcbBuf) return ERROR_INVALID_PARAMETER;
    // Disk number 0 stands for the current drive.
    char letter = disknum == 0 ? cp::CurrentDriveLetter() : static_cast<char>('@' + disknum);
    if (disknum > 26 || cp::DriveRoot(letter).empty()) return ERROR_INVALID_DRIVE;
    std::string text;
    for (const std::string& name : cp::CurrentDirectoryOf(letter)) {
        if (!text.empty()) text += '\\';
        text += name;
    }
    // Counts the terminating null: at the root the text is empty and needed is 1.
    const ULONG needed = static_cast<ULONG>(text.size() + 1);
    // A null or short buffer still reports the needed size in *pcbBuf, so the caller can retry.
    if (!pBuf || *pcbBuf < needed) {
        *pcbBuf = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(pBuf, text.c_str(), needed);
    *pcbBuf = needed;
    return NO_ERROR;
}
