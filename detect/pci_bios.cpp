/*
 * Calls the OEMHLP$ PCI services through DosDevIOCtl. The first parameter byte names the
 * sub-function, and the first byte of the five-byte data packet is the BIOS return code.
 */
#include "pci_bios.h"

namespace {

constexpr ULONG kOemhlpCategory = 0x80;
constexpr ULONG kOemhlpPciServices = 0x0B;
constexpr UCHAR kQueryBios = 0;
constexpr UCHAR kReadConfig = 3;
constexpr UCHAR kDwordSize = 4;

} // namespace

USHORT PciQueryBios(HFILE oemhlp, PciBiosInfo& info) {
    UCHAR params[1] = {kQueryBios};
    UCHAR data[5] = {};
    ULONG paramLen = sizeof params, dataLen = sizeof data;
    if (DosDevIOCtl(oemhlp, kOemhlpCategory, kOemhlpPciServices, params, sizeof params, &paramLen,
                    data, sizeof data, &dataLen) != NO_ERROR)
        return 0;
    if (data[0] != 0) return 0;
    // The version is little-endian in data bytes 2 and 3: bytes 0x10 and 0x02 give 0x0210.
    const USHORT version = USHORT(data[2] | data[3] << 8);
    if (version == 0) return 0;
    info.mechanism = data[1];
    info.version = version;
    info.lastBus = data[4];
    return version;
}

ULONG PciReadConfigDword(HFILE oemhlp, UCHAR reg, ULONG address) {
    // The bus and the device-function byte come from bits 16-23 and 8-15 of the configuration
    // address, followed by the register and the read width.
    UCHAR params[5] = {kReadConfig, UCHAR(address >> 16), UCHAR(address >> 8), reg, kDwordSize};
    UCHAR data[5] = {};
    ULONG paramLen = sizeof params, dataLen = sizeof data;
    if (DosDevIOCtl(oemhlp, kOemhlpCategory, kOemhlpPciServices, params, sizeof params, &paramLen,
                    data, sizeof data, &dataLen) != NO_ERROR)
        return 0;
    return ULONG(data[1]) | ULONG(data[2]) << 8 | ULONG(data[3]) << 16 | ULONG(data[4]) << 24;
}
