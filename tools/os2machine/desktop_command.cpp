/*
 * Loads the machine, reads its Workplace Shell object store from the machine folder and prints it
 * as a tree, noting first when no store file exists yet.
 */
#include "desktop_command.h"

#include "machine_config.h"
#include "wps_object_store.h"

#include <iostream>

int PrintDesktop(const std::filesystem::path& machineFolder) {
    const machine::MachineConfig m = machine::LoadMachine(machineFolder);
    const auto file = machine::WpsStoreFile(m.folder);
    const auto store = machine::WpsObjectStore::Load(file, m.bootDrive);
    if (!std::filesystem::exists(file))
        std::cout << "(no objects created yet; the desktop as a fresh machine has it)\n";
    std::cout << store.FormatTree();
    return 0;
}
