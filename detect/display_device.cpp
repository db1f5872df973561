/*
 * Picks the display adapter to check in two enumeration passes: the first only counts functions
 * and the second fills a vector of that length. It returns the first record that
 * IsDisplayCandidate accepts.
 */
#include "display_device.h"

#include "pci_enumeration.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UCHAR kClassPreClassCode = 0x00;
constexpr UCHAR kClassDisplay = 0x03;
constexpr UCHAR kSubClassVga = 0x00;
constexpr UCHAR kSubClassXga = 0x01;
constexpr UCHAR kSubClassPreClassVga = 0x01;
constexpr UCHAR kSubClassOtherDisplay = 0x80;
constexpr USHORT kVendorVireo = 0x3D3D;
constexpr USHORT kVendorTarvic = 0x104C;
constexpr USHORT kCommandIoSpace = 0x0001;
constexpr USHORT kCommandMemorySpace = 0x0002;

} // namespace

bool IsDisplayCandidate(const PciDeviceRecord& record) {
    const UCHAR base = PciBaseClass(record), sub = PciSubClass(record);
    const USHORT vendor = PciVendorId(record);
    const bool displayClass =
        (base == kClassDisplay && (sub == kSubClassVga || sub == kSubClassXga)) ||
        (base == kClassPreClassCode && sub == kSubClassPreClassVga) ||
        (base == kClassDisplay && sub == kSubClassOtherDisplay &&
         (vendor == kVendorVireo || vendor == kVendorTarvic));
    // Both command bits must be set: a device with only memory decoding on, command 0x0002, masks
    // to 0x0002 rather than 0x0003 and is rejected.
    const USHORT decoding = kCommandIoSpace | kCommandMemorySpace;
    return displayClass && (PciCommand(record) & decoding) == decoding;
}

std::optional<PciDeviceRecord> FindDisplayDevice() {
    const ULONG counted = EnumeratePciDevices();
    // A missing OEMHLP$, a missing PCI BIOS and a bus without functions all arrive here as 0.
    if (counted == 0) return std::nullopt;
    std::vector<PciDeviceRecord> records(counted);
    for (PciDeviceRecord& r : records)
        r.size = kPciRecordSize;
    const ULONG filled = EnumeratePciDevices(records.data(), counted);
    if (filled == 0) return std::nullopt;
    // The bus may have changed between the passes; only slots the second pass wrote count.
    const auto end = records.begin() + std::min(counted, filled);
    const auto found = std::find_if(records.begin(), end, IsDisplayCandidate);
    if (found == end) return std::nullopt;
    return *found;
}
