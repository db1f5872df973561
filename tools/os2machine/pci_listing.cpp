#include "pci_listing.h"

#include "display_device.h"
#include "machine_config.h"
#include "pci_enumeration.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

} // namespace

void PrintPciListing(const std::filesystem::path& machineFolder) {
    // The detection reaches the bus through the process's machine: make it the one shown.
    ::setenv("OS2_MACHINE", machineFolder.c_str(), 1);
    machine::ReloadCurrentMachine();
    const machine::MachineConfig& m = machine::CurrentMachine();

    const char* source = m.pciHost ? "this computer's PCI bus" : "synthetic bus";
    if (!m.oemhlpDevice) {
        std::printf("pci         no OEMHLP$ device: no PCI display adapter can be found\n");
        return;
    }
    if (!m.pciBios) {
        std::printf("pci         no PCI BIOS: no PCI display adapter can be found\n");
        return;
    }
    std::vector<PciDeviceRecord> records(EnumeratePciDevices());
    for (PciDeviceRecord& r : records)
        r.size = kPciRecordSize;
    const ULONG found = EnumeratePciDevices(records.data(), ULONG(records.size()));
    if (found < records.size()) records.resize(found);
    if (records.empty()) {
        std::printf("pci         %s, no functions\n", source);
        return;
    }
    std::printf("pci         %s, %zu functions (bus:slot.function vendor:device class/subclass)\n",
                source, records.size());
    const std::optional<PciDeviceRecord> display = FindDisplayDevice();
    for (const PciDeviceRecord& r : records) {
        const USHORT command = PciCommand(r);
        std::printf("pci         %02x:%02x.%x  %04x:%04x  class %02x/%02x  io %-3s memory %s%s\n",
                    PciAddressBus(r.address), PciAddressDevice(r.address),
                    PciAddressFunction(r.address), PciVendorId(r), PciDeviceId(r), PciBaseClass(r),
                    PciSubClass(r), OnOff(command & 1), OnOff(command & 2),
                    display && display->address == r.address ? "  <- the display adapter checked"
                                                             : "");
    }
    if (!display) std::printf("pci         no enabled display adapter the installer can check\n");
}
