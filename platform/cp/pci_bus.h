// The PCI configuration space OEMHLP$ serves: the machine's synthetic bus, or the host's own
// (Linux sysfs) when the machine asks for it.
#pragma once

#include "machine_config.h"

#include <cstdint>
#include <memory>

namespace cp {

class PciBus {
public:
    virtual ~PciBus() = default;
    virtual int LastBus() const = 0;
    // `size` is 1, 2 or 4; an absent function reads as all one bits.
    virtual std::uint32_t Read(int bus, int device, int function, int offset, int size) const = 0;
};

std::unique_ptr<PciBus> MakePciBus(const machine::MachineConfig& config);

} // namespace cp
