/*
 * Lists the PCI functions of a chosen machine as the installer's display detection would meet
 * them. PrintPciListing points the process at the machine folder and reloads it, and stops early
 * when the machine has no OEMHLP$ device or no PCI BIOS. Otherwise WalkBus opens OEMHLP$, queries
 * the BIOS, reads the first 16 configuration bytes of every function that answers, and marks which
 * ones the detection's de-duplication would count. The listing prints a summary line, one line per
 * counted function with its command bits, and one line per run of skipped functions in a slot, and
 * it marks the function FindDisplayDevice returns.
 */
#include "pci_listing.h"

#include "display_device.h"
#include "machine_config.h"
#include "pci_bios.h"
#include "pci_enumeration.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

// Adds an s unless n is 1: Count(1, "function") gives "1 function", and Count(0, "function") gives
// "0 functions".
std::string Count(std::size_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// Compares only the bus and device numbers, never the function, so two functions of one card share
// a slot.
bool SameSlot(const PciDeviceRecord& a, const PciDeviceRecord& b) {
    return PciAddressBus(a.address) == PciAddressBus(b.address) &&
           PciAddressDevice(a.address) == PciAddressDevice(b.address);
}

struct Answer {
    PciDeviceRecord record;
    bool counted = false; // what the detection's enumeration keeps
};

// The detection's own walk over OEMHLP$, keeping the functions its de-duplication skips.
std::vector<Answer> WalkBus() {
    // An empty list comes back when OEMHLP$ does not open or when the BIOS query gives zero; the
    // handle is closed only after a successful open.
    std::vector<Answer> answers;
    HFILE oemhlp = 0;
    ULONG action = 0;
    if (DosOpen("OEMHLP$", &oemhlp, &action, 0, FILE_NORMAL,
                OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
        return answers;
    PciBiosInfo bios;
    if (PciQueryBios(oemhlp, bios) != 0) {
        PciDeviceRecord previous;
        // Walks bus, then device, then function, with lastBus included, so the order, and with it
        // the repeat test, follows the detection's walk.
        for (int bus = 0; bus <= bios.lastBus; ++bus)
            for (int device = 0; device < 32; ++device)
                for (int function = 0; function < 8; ++function) {
                    const ULONG address = PciConfigAddress(bus, device, function);
                    // All ones at register 0 means no function answers at this address, and
                    // nothing is recorded for it.
                    if (PciReadConfigDword(oemhlp, 0, address) == 0xFFFFFFFFu) continue;
                    Answer a;
                    a.record.size = kPciRecordSize;
                    a.record.address = address;
                    // Four dword reads fill config bytes 0 to 15, low byte first: the value
                    // 0x11223344 read at register 4 stores 44, 33, 22 and 11 in bytes 4 to 7.
                    for (UCHAR reg = 0; reg < 16; reg += 4) {
                        const ULONG value = PciReadConfigDword(oemhlp, reg, address);
                        for (int k = 0; k < 4; ++k)
                            a.record.config[reg + k] = UCHAR(value >> (8 * k));
                    }
                    // The record is compared with the previous answering function, whatever its
                    // slot, and it becomes the new reference even when it is not counted.
                    a.counted = !IsSameDevice(a.record, previous);
                    previous = a.record;
                    answers.push_back(a);
                }
    }
    DosClose(oemhlp);
    return answers;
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
    // Every function that answers, in the detection's walk order; those its de-duplication
    // skips are shown too, so that nothing on the bus is hidden.
    std::vector<Answer> answers = WalkBus();
    std::size_t counted = 0;
    for (const Answer& a : answers)
        counted += a.counted ? 1 : 0;
    if (answers.empty()) {
        std::printf("pci         %s, no functions\n", source);
        return;
    }
    const std::size_t skipped = answers.size() - counted;
    std::string more;
    // Example: 10 answers of which 7 are counted give "7 functions counted, 3 more functions
    // skipped as repeats"; with no skips only "7 functions" is printed.
    if (skipped > 0) more = " counted, " + Count(skipped, "more function") + " skipped as repeats";
    std::printf("pci         %s, %s%s (bus:slot.function vendor:device class/subclass)\n", source,
                Count(counted, "function").c_str(), more.c_str());
    const std::optional<PciDeviceRecord> display = FindDisplayDevice();
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const PciDeviceRecord& r = answers[i].record;
        if (!answers[i].counted) {
            // A run of repeats in one slot (a device answering at every function number) is
            // one line.
            std::size_t last = i;
            // The run grows while the next answer is also skipped and sits in the same slot, so
            // functions 1 to 7 repeating function 0 print as one line ending in ".1-7".
            while (last + 1 < answers.size() && !answers[last + 1].counted &&
                   SameSlot(answers[last + 1].record, r))
                ++last;
            const int from = PciAddressFunction(r.address);
            const int to = PciAddressFunction(answers[last].record.address);
            const std::string functions =
                from == to ? std::to_string(from) : std::to_string(from) + "-" + std::to_string(to);
            std::printf(
                "pci         %02x:%02x.%-3s %04x:%04x  not counted: %s\n", PciAddressBus(r.address),
                PciAddressDevice(r.address), functions.c_str(), PciVendorId(r), PciDeviceId(r),
                PciVendorId(r) == 0 ? "vendor 0" : "the same device as the function before");
            // The loop's ++i then steps past the whole run.
            i = last;
            continue;
        }
        // Bit 0 of the command register enables I/O decoding, and bit 1 enables memory decoding.
        const USHORT command = PciCommand(r);
        std::printf("pci         %02x:%02x.%x  %04x:%04x  class %02x/%02x  io %-3s memory %s%s\n",
                    PciAddressBus(r.address), PciAddressDevice(r.address),
                    PciAddressFunction(r.address), PciVendorId(r), PciDeviceId(r), PciBaseClass(r),
                    PciSubClass(r), OnOff(command & 1), OnOff(command & 2),
                    display && display->address == r.address ? "  <- the display adapter checked"
                                                             : "");
    }
    // FindDisplayDevice gave nothing, so no line above carries the marker.
    if (!display) std::printf("pci         no enabled display adapter the installer can check\n");
}
