// The product's driver table "driver.tab": which display chips this release knows.
//
//   ; comment
//   0 1002:4754  klr54.bpd/20040628       ; chip
//
// status ('0' = supported), one skipped character, vendor:device in hexadecimal, blanks, the
// driver token, at least one more character, anything up to the line end. Lines end with any
// run of CR and LF.
#pragma once

#include "os2_stdio.h"
#include "pci_device_record.h"

#include <cstddef>

inline constexpr int kTableNoMatch = 0;
inline constexpr int kTableMatch = 1;
// The table could not be read into memory (its size unknown, no room, a short read).
inline constexpr int kTableUnreadable = -1;

// Looks the device's vendor and device ID up in the open table file, read whole. kTableMatch
// with statusOut 1 for status '0' and 0 for any other; kTableNoMatch when no line carries the
// IDs or a broken line ends the walk before them; kTableUnreadable.
int MatchDriverTable(const PciDeviceRecord& device, OS2FILE* table, int& statusOut);

// The walk itself over the table's bytes.
int MatchDriverTableText(const char* text, std::size_t size, USHORT vendor, USHORT device,
                         int& statusOut);
