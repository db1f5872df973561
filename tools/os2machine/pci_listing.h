// The machine's PCI functions as the installer's display detection sees them through OEMHLP$.
#pragma once

#include <filesystem>

// Prints one "pci" line per function counted by the detection's bus walk (vendor, device,
// class, the I/O and memory decode bits) and marks the display adapter it would check.
void PrintPciListing(const std::filesystem::path& machineFolder);
