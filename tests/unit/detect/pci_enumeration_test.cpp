// The bus walk through OEMHLP$: which functions count, and what their records hold.
#include "pci_enumeration.h"
#include "pci_test_bus.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The first call with no arguments returns the count and sizes the vector. Each record's size is
// set to kPciRecordSize because FillsNoMoreThanItIsGiven shows that this field limits how much is
// written per record. The second call must report the same count.
std::vector<PciDeviceRecord> Enumerate() {
    std::vector<PciDeviceRecord> records(EnumeratePciDevices());
    for (PciDeviceRecord& r : records)
        r.size = kPciRecordSize;
    EXPECT_EQ(EnumeratePciDevices(records.data(), ULONG(records.size())), records.size());
    return records;
}

// A function is skipped when it has the same bus, slot and device ID as the one before it, or when
// its vendor ID is 0. Without a PCI BIOS or OEMHLP$ the count is 0.
TEST(PciEnumeration, CountsEachFunctionOnce) {
    struct Case {
        const char* what;
        std::string toml;
        ULONG count;
    } cases[] = {
        {"a single-function device answering at all eight numbers",
         PciBus({TestPciFunction{.mirror = true}}), 1},
        {"a multi-function device",
         PciBus({{.function = 0, .device = 0x1000},
                 {.function = 1, .device = 0x1001},
                 {.function = 5, .device = 0x1005}}),
         3},
        // Functions are told apart by device ID only.
        {"functions with one device ID", PciBus({{.function = 0}, {.function = 1}}), 1},
        {"the same device ID in two slots", PciBus({{.slot = 1}, {.slot = 2, .mirror = true}}), 2},
        {"the same slot on two buses", PciBus({{.bus = 0}, {.bus = 3}}), 2},
        {"vendor ID 0 is no function", PciBus({{.vendor = 0}, {.slot = 4}}), 1},
        {"empty bus", "", 0},
        {"no PCI BIOS", "[pci]\nbios = false\n" + PciBus({{}}), 0},
        {"no OEMHLP$", "[devices]\noemhlp = false\n" + PciBus({{}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh machine per case, and only the count is asked for.
        TestMachine machine(c.toml);
        EXPECT_EQ(EnumeratePciDevices(), c.count);
    }
}

TEST(PciEnumeration, RecordsHoldTheAddressAndTheConfigurationHeader) {
    TestMachine machine(PciBus({{.bus = 0,
                                 .slot = 0,
                                 .vendor = 0x8086,
                                 .device = 0x0D57,
                                 .baseClass = 0x06,
                                 .command = 0x0000},
                                {.bus = 1,
                                 .slot = 31,
                                 .function = 6,
                                 .vendor = 0x3D3D,
                                 .device = 0x0009,
                                 .subClass = 0x80,
                                 .command = 0x0003}}));
    const std::vector<PciDeviceRecord> records = Enumerate();
    ASSERT_EQ(records.size(), 2u);
    const PciDeviceRecord& r = records[1];
    // The size field set before the call stays at the full record size, 104.
    EXPECT_EQ(r.size, 104u);
    // The configuration address has bit 31 set, the bus in bits 16 to 23, the device in bits 11 to
    // 15 and the function in bits 8 to 10. Here that gives 0x80000000 | 1<<16 | 0xF800 | 0x600,
    // which is 0x8001FE00.
    EXPECT_EQ(r.address, 0x80010000u | 31u << 11 | 6u << 8);
    EXPECT_EQ(r.kind, 2u);
    // These are the first 12 header bytes, little-endian: vendor 3D3D, device 0009, command 0003,
    // status 0, revision 0, programming interface 0, subclass 80, base class 03.
    const UCHAR header[12] = {0x3D, 0x3D, 0x09, 0x00, 0x03, 0x00, 0, 0, 0, 0, 0x80, 0x03};
    EXPECT_EQ(std::vector<UCHAR>(r.config, r.config + 12), std::vector<UCHAR>(header, header + 12));
    EXPECT_EQ(std::vector<UCHAR>(r.reserved, r.reserved + 28), std::vector<UCHAR>(28, 0));
    // The address and header helpers read the first record, the bridge, back correctly.
    EXPECT_EQ(PciAddressBus(records[0].address), 0);
    EXPECT_EQ(PciVendorId(records[0]), 0x8086);
}

TEST(PciEnumeration, FillsNoMoreThanItIsGiven) {
    TestMachine machine(PciBus({{.slot = 1}, {.slot = 2}, {.slot = 3}}));
    PciDeviceRecord records[3];
    records[0].size = kPciRecordSize;
    records[1].size = 12; // size, address and kind only
    records[2].size = kPciRecordSize;
    records[2].address = 0xDEADBEEF;
    // Room for two: the third function is counted, not stored.
    EXPECT_EQ(EnumeratePciDevices(records, 2), 3u);
    EXPECT_EQ(PciVendorId(records[0]), 0x1002);
    EXPECT_EQ(PciAddressDevice(records[1].address), 2);
    EXPECT_EQ(PciVendorId(records[1]), 0); // beyond its 12 bytes nothing was written
    // A sentinel in the third record proves nothing is written past the count given.
    EXPECT_EQ(records[2].address, 0xDEADBEEFu);
}

TEST(PciEnumeration, IsSameDevice) {
    PciDeviceRecord previous, current;
    // Writes the packed address and puts the vendor and device IDs little-endian into config bytes
    // 0 to 3, as the enumeration stores them.
    auto set = [](PciDeviceRecord& r, int bus, int device, int function, USHORT vendor,
                  USHORT deviceId) {
        r.address = PciConfigAddress(bus, device, function);
        r.config[0] = UCHAR(vendor);
        r.config[1] = UCHAR(vendor >> 8);
        r.config[2] = UCHAR(deviceId);
        r.config[3] = UCHAR(deviceId >> 8);
    };
    set(previous, 0, 2, 0, 0x1002, 0x4754);
    set(current, 0, 2, 1, 0x1002, 0x4754);
    // The same bus and slot with the same device ID is a repeat, even at another function number.
    EXPECT_EQ(IsSameDevice(current, previous), 1);
    set(current, 0, 2, 1, 0x8086, 0x4754); // vendors are not compared
    EXPECT_EQ(IsSameDevice(current, previous), 1);
    set(current, 0, 2, 1, 0x1002, 0x4755);
    EXPECT_EQ(IsSameDevice(current, previous), 0);
    set(current, 0, 3, 0, 0x1002, 0x4754);
    // Another slot, and in the next check another bus, makes a different device even with equal
    // IDs.
    EXPECT_EQ(IsSameDevice(current, previous), 0);
    set(current, 1, 2, 0, 0x1002, 0x4754);
    EXPECT_EQ(IsSameDevice(current, previous), 0);
    set(current, 5, 9, 0, 0x0000, 0x1234); // a failed read
    // A current record with vendor 0 counts as a repeat whatever its address, which keeps failed
    // reads out of the count.
    EXPECT_EQ(IsSameDevice(current, previous), 1);
}

// A missing or unreadable file leaves 0. std::hex accepts the "0x" prefix that sysfs writes.
unsigned ReadSysfsNumber(const fs::path& file) {
    unsigned value = 0;
    std::ifstream(file) >> std::hex >> value;
    return value;
}

// With [pci] host = true the walk sees this computer's own functions, as sysfs lists them.
TEST(PciEnumeration, HostBus) {
    std::set<std::tuple<int, int, int, unsigned, unsigned>> host;
    std::error_code error;
    // The error_code overload means a missing sysfs directory just leaves the set empty and leads
    // to the skip below, instead of throwing.
    for (const auto& entry : fs::directory_iterator("/sys/bus/pci/devices", error)) {
        unsigned domain, bus, device, function;
        // Entries are named domain:bus:device.function in hex. Only domain 0 is kept, since the
        // records hold no domain.
        if (std::sscanf(entry.path().filename().c_str(), "%x:%x:%x.%x", &domain, &bus, &device,
                        &function) == 4 &&
            domain == 0)
            host.insert({int(bus), int(device), int(function),
                         ReadSysfsNumber(entry.path() / "vendor"),
                         ReadSysfsNumber(entry.path() / "device")});
    }
    if (host.empty()) GTEST_SKIP() << "no PCI functions in sysfs on this host";

    TestMachine machine("[pci]\nhost = true\n");
    const std::vector<PciDeviceRecord> records = Enumerate();
    ASSERT_FALSE(records.empty());
    // Each record must match a real host function in address and IDs.
    for (const PciDeviceRecord& r : records) {
        SCOPED_TRACE(r.address);
        EXPECT_TRUE(host.count({PciAddressBus(r.address), PciAddressDevice(r.address),
                                PciAddressFunction(r.address), PciVendorId(r), PciDeviceId(r)}));
    }
    // Every function 0 counts: nothing came before it in its slot.
    for (const auto& [bus, device, function, vendor, deviceId] : host) {
        if (function != 0) continue;
        EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                                [&](const PciDeviceRecord& r) {
                                    // Matched on bus and slot only, since each function 0 must
                                    // appear among the records.
                                    return PciAddressBus(r.address) == bus &&
                                           PciAddressDevice(r.address) == device;
                                }))
            << bus << ":" << device;
    }
}

} // namespace
