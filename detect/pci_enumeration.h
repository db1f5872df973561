// Walking the PCI bus through OEMHLP$: every bus up to the last one the BIOS names, every
// device number and every function number.
#pragma once

#include "pci_device_record.h"

// The number of distinct PCI functions found; 0 without OEMHLP$ or PCI BIOS. With records
// given, the first `capacity` of them are filled, each with no more bytes than its size field
// says.
ULONG EnumeratePciDevices(PciDeviceRecord* records = nullptr, ULONG capacity = 0);

// 1 when current is to be skipped: a function that read as vendor 0, or the same device
// (bus, device number and device ID) as the function before it, as single-function devices
// show themselves at every function number.
int IsSameDevice(const PciDeviceRecord& current, const PciDeviceRecord& previous);
