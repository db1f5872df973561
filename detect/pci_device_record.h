// One PCI function as the enumeration records it: 104 bytes, little-endian, the first 64 bytes
// of the function's configuration header at offset 12.
#pragma once

#include "os2def.h"

#include <cstddef>
#include <cstdint>

inline constexpr ULONG kPciRecordSize = 104;
inline constexpr std::size_t kPciHeaderBytes = 64;

struct PciDeviceRecord {
    ULONG size = 0;    // a caller that supplies records sets it; no more bytes are copied in
    ULONG address = 0; // bit 31, bus in 16-23, device in 11-15, function in 8-10
    ULONG kind = 0;    // always 2
    UCHAR config[kPciHeaderBytes] = {};
    UCHAR reserved[28] = {};
};
static_assert(sizeof(PciDeviceRecord) == kPciRecordSize);

inline constexpr ULONG PciConfigAddress(int bus, int device, int function) {
    return 0x80000000u | ULONG(bus & 0xFF) << 16 | ULONG(device & 0x1F) << 11 |
           ULONG(function & 7) << 8;
}
inline constexpr int PciAddressBus(ULONG address) {
    return int(address >> 16 & 0xFF);
}
inline constexpr int PciAddressDevice(ULONG address) {
    return int(address >> 11 & 0x1F);
}
inline constexpr int PciAddressFunction(ULONG address) {
    return int(address >> 8 & 7);
}

// Fields of the configuration header copy, by the PCI standard layout.
inline USHORT PciConfigWord(const PciDeviceRecord& r, std::size_t offset) {
    return USHORT(r.config[offset] | r.config[offset + 1] << 8);
}
inline USHORT PciVendorId(const PciDeviceRecord& r) {
    return PciConfigWord(r, 0);
}
inline USHORT PciDeviceId(const PciDeviceRecord& r) {
    return PciConfigWord(r, 2);
}
inline USHORT PciCommand(const PciDeviceRecord& r) {
    return PciConfigWord(r, 4);
}
inline UCHAR PciSubClass(const PciDeviceRecord& r) {
    return r.config[10];
}
inline UCHAR PciBaseClass(const PciDeviceRecord& r) {
    return r.config[11];
}
