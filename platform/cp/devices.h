// Character devices a program can open by name: "OEMHLP$" (PCI BIOS services) and "DOS$"
// (restart), also under "\DEV\". What the machine lacks fails to open, as on OS/2.
#pragma once

#include "os2_cp.h"

#include <memory>

namespace cp {

class Device {
public:
    virtual ~Device() = default;
    virtual APIRET IoCtl(ULONG category, ULONG function, PVOID params, ULONG paramMax,
                         PULONG paramLen, PVOID data, ULONG dataMax, PULONG dataLen) = 0;
};

enum class DeviceLookup { NotADevice, Absent, Opened };

DeviceLookup OpenDevice(const char* name, std::unique_ptr<Device>& device);

} // namespace cp
