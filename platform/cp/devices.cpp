/*
 * Implements the two named character devices on top of the machine configuration. OpenDevice
 * normalises the name, checks the configuration switch for that device and hands back a new Device
 * object whose IoCtl then answers requests. OEMHLP$ serves PCI BIOS queries and
 * configuration-space reads from a PciBus built from the configuration, packing each result into
 * the caller's data buffer; DOS$ only logs a restart request.
 */
#include "devices.h"
#include "ascii_case.h"

#include "machine_config.h"
#include "pci_bus.h"

#include <cstring>
#include <string>

namespace cp {
namespace {

constexpr ULONG kOemhlpCategory = 0x80;
constexpr ULONG kOemhlpPciFunction = 0x0B;
constexpr UCHAR kPciQueryBios = 0;
constexpr UCHAR kPciReadConfig = 3;
constexpr UCHAR kPciSuccess = 0x00;
constexpr UCHAR kPciUnsupported = 0x81;
constexpr UCHAR kPciBadRegister = 0x87;
constexpr UCHAR kPciMechanism1 = 1;
constexpr USHORT kPciBiosVersion = 0x0210;

constexpr ULONG kDosCategory = 0xD5;
constexpr ULONG kDosRestart = 0xAB;

// The length pointers are optional; a null one is skipped.
void SetLength(PULONG length, ULONG value) {
    if (length) *length = value;
}

class OemhlpDevice : public Device {
public:
    explicit OemhlpDevice(const machine::MachineConfig& config)
        : bus_(MakePciBus(config)), bios_(config.pciBios) {}

    APIRET IoCtl(ULONG category, ULONG function, PVOID params, ULONG paramMax, PULONG paramLen,
                 PVOID data, ULONG dataMax, PULONG dataLen) override {
        if (category != kOemhlpCategory) return ERROR_INVALID_CATEGORY;
        if (function != kOemhlpPciFunction) return ERROR_BAD_COMMAND;
        const auto* in = static_cast<const UCHAR*>(params);
        auto* out = static_cast<UCHAR*>(data);
        // Both buffers must hold at least the status byte; anything less fails with
        // ERROR_INVALID_PARAMETER.
        if (!in || paramMax < 1 || !out || dataMax < 1) return ERROR_INVALID_PARAMETER;
        // Without a PCI BIOS every function reports kPciUnsupported in one data byte; the failure
        // lives in that status byte and the call still returns NO_ERROR.
        if (!bios_) {
            out[0] = kPciUnsupported;
            SetLength(dataLen, 1);
            return NO_ERROR;
        }
        switch (in[0]) {
        case kPciQueryBios:
            // The reply is five bytes: status, access mechanism, version low then high byte
            // (0x0210 gives 0x10, 0x02), and the last bus number.
            if (dataMax < 5) return ERROR_INVALID_PARAMETER;
            out[0] = kPciSuccess;
            out[1] = kPciMechanism1;
            out[2] = kPciBiosVersion & 0xFF;
            out[3] = kPciBiosVersion >> 8;
            out[4] = static_cast<UCHAR>(bus_->LastBus());
            SetLength(paramLen, 1);
            SetLength(dataLen, 5);
            return NO_ERROR;
        case kPciReadConfig: {
            if (paramMax < 5 || dataMax < 5) return ERROR_INVALID_PARAMETER;
            // The second parameter byte packs device and function: 0x2B gives device 5, function
            // 3.
            const int busNumber = in[1], device = in[2] >> 3, func = in[2] & 7;
            const int offset = in[3], size = in[4];
            std::memset(out, 0, 5);
            // Only sizes 1, 2 and 4 at an aligned offset are read: offset 6 with size 4 is
            // refused, offset 6 with size 2 is read.
            if ((size != 1 && size != 2 && size != 4) || offset % size != 0) {
                out[0] = kPciBadRegister;
            } else {
                const std::uint32_t value = bus_->Read(busNumber, device, func, offset, size);
                out[0] = kPciSuccess;
                // The value goes out low byte first in out[1..4], all four bytes whatever the
                // size; the memset leaves them zero when the register is refused.
                for (int i = 0; i < 4; ++i)
                    out[1 + i] = static_cast<UCHAR>(value >> (8 * i));
            }
            SetLength(paramLen, 5);
            SetLength(dataLen, 5);
            return NO_ERROR;
        }
        // An unknown subfunction is reported in the status byte, as with no BIOS.
        default:
            out[0] = kPciUnsupported;
            SetLength(dataLen, 1);
            return NO_ERROR;
        }
    }

private:
    std::unique_ptr<PciBus> bus_;
    bool bios_;
};

// The restart request is written to the machine's events log; the host is never restarted.
class DosDevice : public Device {
public:
    APIRET IoCtl(ULONG category, ULONG function, PVOID, ULONG, PULONG paramLen, PVOID, ULONG,
                 PULONG dataLen) override {
        if (category != kDosCategory) return ERROR_INVALID_CATEGORY;
        if (function != kDosRestart) return ERROR_BAD_COMMAND;
        machine::AppendEvent("restart requested");
        SetLength(paramLen, 0);
        SetLength(dataLen, 0);
        return NO_ERROR;
    }
};

// The device name in upper case without its "\DEV\" prefix; `underDev` tells whether it had one.
std::string UpperName(const char* name, bool& underDev) {
    // '/' becomes '\' before the prefix test, so "/dev/oemhlp$" and "\DEV\OEMHLP$" both give
    // "OEMHLP$" with underDev true.
    std::string text(name);
    for (char& c : text) {
        if (c == '/') c = '\\';
        c = AsciiUpper(c);
    }
    underDev = text.rfind("\\DEV\\", 0) == 0;
    if (underDev) text.erase(0, 5);
    return text;
}

} // namespace

DeviceLookup OpenDevice(const char* name, std::unique_ptr<Device>& device) {
    if (!name) return DeviceLookup::NotADevice;
    bool underDev = false;
    const std::string upper = UpperName(name, underDev);
    const machine::MachineConfig& config = machine::CurrentMachine();
    if (upper == "OEMHLP$") {
        // A known device that the configuration switches off is Absent rather than NotADevice;
        // device is assigned only on Opened.
        if (!config.oemhlpDevice) return DeviceLookup::Absent;
        device = std::make_unique<OemhlpDevice>(config);
        return DeviceLookup::Opened;
    }
    if (upper == "DOS$") {
        if (!config.dosDevice) return DeviceLookup::Absent;
        device = std::make_unique<DosDevice>();
        return DeviceLookup::Opened;
    }
    // Any other name under \DEV\ is a device this machine does not have.
    return underDev ? DeviceLookup::Absent : DeviceLookup::NotADevice;
}

} // namespace cp
