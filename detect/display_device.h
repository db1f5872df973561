// Choosing the display adapter among the PCI functions found.
#pragma once

#include "pci_device_record.h"

#include <optional>

// True for an enabled display controller of a class the product can drive: VGA or XGA, a
// pre-class-code VGA device, or an "other" display controller from the two vendors whose chips
// report themselves that way; in every case with I/O and memory decoding both switched on.
bool IsDisplayCandidate(const PciDeviceRecord& record);

// The first candidate on the bus, in enumeration order; none without OEMHLP$, PCI BIOS or a
// candidate.
std::optional<PciDeviceRecord> FindDisplayDevice();
