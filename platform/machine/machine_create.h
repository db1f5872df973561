// Making a fresh machine folder: what `os2machine create` does, and what the first use of the
// default folder does.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace machine {

struct CreateOptions {
    char bootDrive = 'C';
    int warp = 4;                 // 3 or 4
    int fixpak = 15;              // written into SYSLEVEL.OS2
    std::optional<int> fpkFixpak; // Warp 4 only: also write SYSLEVEL.FPK with this level
};

// What is wrong with the options, in one line naming the option; empty when they are fine.
std::string CreateOptionsProblem(const CreateOptions& options);

// Writes machine.toml, drive C (and the boot drive when it is another) with CONFIG.SYS, the
// SYSLEVEL file(s) and the usual system folders. Throws MachineError when the folder already
// holds a machine or cannot be written.
void CreateMachine(const std::filesystem::path& folder, const CreateOptions& options);

} // namespace machine
