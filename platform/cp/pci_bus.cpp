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

std::uint32_t ReadLittleEndian(const std::uint8_t* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= std::uint32_t(bytes[i]) << (8 * i);
    return value;
}

class SyntheticBus : public PciBus {
public:
    explicit SyntheticBus(const std::vector<machine::PciFunction>& functions) {
        for (const auto& f : functions) {
            Slot slot{f, {}};
            ConfigSpace& c = slot.config;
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
            slots_.push_back(slot);
            if (f.bus > lastBus_) lastBus_ = f.bus;
        }
        // Header type bit 7: the slot has functions besides 0.
        for (Slot& a : slots_)
            for (const Slot& b : slots_)
                if (!a.function.mirror && a.function.bus == b.function.bus &&
                    a.function.slot == b.function.slot && b.function.function != 0)
                    a.config[14] |= 0x80;
    }

    int LastBus() const override { return lastBus_; }

    std::uint32_t Read(int bus, int device, int function, int offset, int size) const override {
        for (const Slot& s : slots_) {
            const auto& f = s.function;
            if (f.bus == bus && f.slot == device && (f.mirror || f.function == function))
                return ReadLittleEndian(s.config.data() + offset, size);
        }
        return 0xFFFFFFFFu >> (32 - 8 * size);
    }

private:
    struct Slot {
        machine::PciFunction function;
        ConfigSpace config;
    };
    std::vector<Slot> slots_;
    int lastBus_ = 0;
};

class HostBus : public PciBus {
public:
    HostBus() {
        std::error_code error;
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

std::unique_ptr<PciBus> MakePciBus(const machine::MachineConfig& config) {
    if (config.pciHost) return std::make_unique<HostBus>();
    return std::make_unique<SyntheticBus>(config.pciFunctions);
}

} // namespace cp
