/*
 * Builds the PCI configuration space a PciBus answers, in one of two forms chosen by MakePciBus
 * from the machine's config. SyntheticBus lays out a 256-byte space for each configured function
 * once, at construction, and answers each read through a flat table from bus, slot and function to
 * that space. HostBus keeps only the highest bus number and opens the matching Linux sysfs config
 * file on every read. Both return values of 1, 2 or 4 bytes, assembled low byte first, and all one
 * bits where no function is found.
 */
#include "pci_bus.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace cp {
namespace {

constexpr int kConfigSize = 256;
using ConfigSpace = std::array<std::uint8_t, kConfigSize>;

// Byte i lands at bits 8*i and up, so the bytes 0x34, 0x12 with size 2 give 0x1234.
std::uint32_t ReadLittleEndian(const std::uint8_t* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= std::uint32_t(bytes[i]) << (8 * i);
    return value;
}

// Every address of the bus (256 buses, 32 slots, 8 functions) maps straight to the entry that
// answers there, so a walk over the whole bus costs the same however many functions it has.
class SyntheticBus : public PciBus {
public:
    explicit SyntheticBus(const std::vector<machine::PciFunction>& functions)
        : answering_(kAddresses, kNobody) {
        // One flag per bus and slot pair: dividing an Address by 8 drops the function bits, so bus
        // 0 slot 3 is entry 3 and bus 1 slot 0 is entry 32.
        std::vector<bool> multiFunction(kAddresses / 8, false); // by bus and slot
        for (const auto& f : functions) {
            // A mirror entry answers at all eight functions of its slot (see the loop below), so
            // it neither marks the slot nor gets the multi-function bit.
            if (!f.mirror && f.function != 0) multiFunction[Address(f.bus, f.slot, 0) / 8] = true;
            if (f.bus > lastBus_) lastBus_ = f.bus;
        }
        configs_.reserve(functions.size());
        for (const auto& f : functions) {
            // Fields go at their standard header offsets; every other byte stays zero.
            ConfigSpace& c = configs_.emplace_back();
            c.fill(0);
            c[0] = f.vendor & 0xFF;
            c[1] = f.vendor >> 8;
            c[2] = f.device & 0xFF;
            c[3] = f.device >> 8;
            c[4] = f.command & 0xFF;
            c[5] = f.command >> 8;
            c[8] = f.revision;
            c[9] = f.progIf;
            c[10] = f.subclass;
            c[11] = f.classCode;
            // Header type bit 7: the slot has functions besides 0.
            if (!f.mirror && multiFunction[Address(f.bus, f.slot, 0) / 8]) c[14] |= 0x80;
            // The position of this space in configs_, which the answering_ table stores for each
            // address it claims.
            const auto index = static_cast<std::int32_t>(configs_.size() - 1);
            // machine.toml refuses two entries at one address; the first one wins otherwise.
            for (int function = 0; function < 8; ++function) {
                // A plain entry claims only its own function; a mirror entry claims all eight
                // addresses of its slot.
                if (!f.mirror && function != f.function) continue;
                std::int32_t& slot = answering_[Address(f.bus, f.slot, function)];
                if (slot == kNobody) slot = index;
            }
        }
    }

    int LastBus() const override { return lastBus_; }

    std::uint32_t Read(int bus, int device, int function, int offset, int size) const override {
        // Any address out of range, or with no entry, falls through to the all one bits value.
        if (bus >= 0 && bus < 256 && device >= 0 && device < 32 && function >= 0 && function < 8) {
            const std::int32_t index = answering_[Address(bus, device, function)];
            if (index != kNobody) return ReadLittleEndian(configs_[index].data() + offset, size);
        }
        // The shift keeps 8*size one bits: size 1 gives 0xFF, size 2 gives 0xFFFF, size 4 shifts
        // by zero and gives 0xFFFFFFFF.
        return 0xFFFFFFFFu >> (32 - 8 * size);
    }

private:
    static constexpr std::size_t kAddresses = 256 * 32 * 8;
    static constexpr std::int32_t kNobody = -1;
    static std::size_t Address(int bus, int slot, int function) {
        // Bus in bits 8 and up, slot in bits 3 to 7, function in bits 0 to 2: bus 1, slot 2,
        // function 3 gives 256 + 16 + 3 = 275, always below kAddresses (65536).
        return (std::size_t(bus) << 8) | (std::size_t(slot) << 3) | std::size_t(function);
    }

    std::vector<ConfigSpace> configs_;
    std::vector<std::int32_t> answering_; // by address: index into configs_, or kNobody
    // The highest bus of any configured entry; stays 0 when there are none.
    int lastBus_ = 0;
};

class HostBus : public PciBus {
public:
    HostBus() {
        std::error_code error;
        // Scans the directory once; a listing error ends the scan quietly and leaves lastBus_ as
        // found so far. Only names that parse as four hex fields in domain 0 count.
        for (std::filesystem::directory_iterator it(kRoot, error), end; !error && it != end;
             it.increment(error)) {
            unsigned domain, bus, device, function;
            if (std::sscanf(it->path().filename().c_str(), "%x:%x:%x.%x", &domain, &bus, &device,
                            &function) == 4 &&
                domain == 0 && int(bus) > lastBus_)
                lastBus_ = int(bus);
        }
    }

    int LastBus() const override { return lastBus_; }

    std::uint32_t Read(int bus, int device, int function, int offset, int size) const override {
        char name[64];
        // Every read goes to domain 0000 and opens, reads and closes the file anew, so nothing is
        // cached between calls.
        std::snprintf(name, sizeof name, "%s/0000:%02x:%02x.%x/config", kRoot, bus, device,
                      function);
        std::uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0xFFFFFFFFu >> (32 - 8 * size);
        const ssize_t got = ::pread(fd, bytes, size, offset);
        ::close(fd);
        // Unprivileged readers see only the first 64 bytes; the rest reads as zero.
        if (got != size) return 0;
        return ReadLittleEndian(bytes, size);
    }

private:
    static constexpr const char* kRoot = "/sys/bus/pci/devices";
    int lastBus_ = 0;
};

} // namespace

// With pciHost set, the machine's function list is not used; otherwise SyntheticBus builds its own
// tables from it and keeps no reference to the config.
std::unique_ptr<PciBus> MakePciBus(const machine::MachineConfig& config) {
    if (config.pciHost) return std::make_unique<HostBus>();
    return std::make_unique<SyntheticBus>(config.pciFunctions);
}

} // namespace cp
