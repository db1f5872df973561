/*
 * Enumerates PCI functions by opening OEMHLP$, asking the BIOS for the last bus, and probing every
 * bus, device and function address. Each function that answers gets its first 64 header bytes read
 * into a record. Records that IsSameDevice rejects are neither counted nor stored. Called without
 * records, it only counts.
 */
#include "pci_enumeration.h"

#include "pci_bios.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ULONG kRecordKind = 2;
constexpr ULONG kNoFunction = 0xFFFFFFFFu;
constexpr int kDevicesPerBus = 32;
constexpr int kFunctionsPerDevice = 8;

// Closes the device on every way out of the walk.
class OemhlpHandle {
public:
    OemhlpHandle() {
        ULONG action = 0;
        if (DosOpen("OEMHLP$", &handle_, &action, 0, FILE_NORMAL,
                    OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) == NO_ERROR)
            open_ = true;
    }
    ~OemhlpHandle() {
        if (open_) DosClose(handle_);
    }
    OemhlpHandle(const OemhlpHandle&) = delete;
    OemhlpHandle& operator=(const OemhlpHandle&) = delete;

    bool IsOpen() const { return open_; }
    HFILE Handle() const { return handle_; }

private:
    HFILE handle_ = 0;
    bool open_ = false;
};

void ReadHeader(HFILE oemhlp, PciDeviceRecord& record) {
    // Sixteen 32-bit reads cover the 64 bytes, each stored low byte first: register 0 puts the
    // vendor ID in bytes 0-1 and the device ID in bytes 2-3.
    for (std::size_t reg = 0; reg < kPciHeaderBytes; reg += 4) {
        const ULONG value = PciReadConfigDword(oemhlp, UCHAR(reg), record.address);
        for (std::size_t i = 0; i < 4; ++i)
            record.config[reg + i] = UCHAR(value >> (8 * i));
    }
}

} // namespace

int IsSameDevice(const PciDeviceRecord& current, const PciDeviceRecord& previous) {
    if (PciVendorId(current) == 0) return 1;
    return PciAddressBus(current.address) == PciAddressBus(previous.address) &&
           PciAddressDevice(current.address) == PciAddressDevice(previous.address) &&
           PciDeviceId(current) == PciDeviceId(previous);
}

ULONG EnumeratePciDevices(PciDeviceRecord* records, ULONG capacity) {
    OemhlpHandle oemhlp;
    if (!oemhlp.IsOpen()) return 0;
    PciBiosInfo bios;
    if (PciQueryBios(oemhlp.Handle(), bios) == 0) return 0;

    ULONG count = 0;
    PciDeviceRecord previous;
    for (int bus = 0; bus <= bios.lastBus; ++bus)
        for (int device = 0; device < kDevicesPerBus; ++device)
            for (int function = 0; function < kFunctionsPerDevice; ++function) {
                const ULONG address = PciConfigAddress(bus, device, function);
                // A function whose first register reads as all ones is absent; it is skipped
                // without becoming previous.
                if (PciReadConfigDword(oemhlp.Handle(), 0, address) == kNoFunction) continue;
                PciDeviceRecord current;
                current.size = kPciRecordSize;
                current.address = address;
                current.kind = kRecordKind;
                ReadHeader(oemhlp.Handle(), current);
                if (!IsSameDevice(current, previous)) {
                    if (records && count < capacity) {
                        PciDeviceRecord& slot = records[count];
                        // The copy is bounded by the slot's own size field: a slot left at size 0
                        // receives no bytes yet is still counted.
                        std::memcpy(&slot, &current, std::min<ULONG>(slot.size, kPciRecordSize));
                    }
                    ++count;
                }
                // previous follows every function that answered, skipped ones included, so
                // identical functions of one device are compared one after another.
                previous = current;
            }
    return count;
}
