/*
 * Tests the devices a TestMachine offers. OEMHLP$ answers PCI requests, through category 0x80
 * function 0x0B, against a bus described in TOML. DOS$ records a restart request in events.log
 * instead of acting on it. ReadConfig builds the five-byte parameter packet of a configuration
 * read, and Value joins the four data bytes that follow the status byte.
 */
#include "os2_cp.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// On bus 0 there is a device in slot 2 with function 0 only, and a device in slot 5 marked mirror
// with no function number. On bus 1, slot 3 lists functions 0 and 1, so it is multi-function.
const char* const kBus = R"(
[[pci.function]]
bus = 0
slot = 2
function = 0
vendor = 0x1002
device = 0x4754
class = 0x03
subclass = 0x00
command = 0x0007
revision = 0x5A

[[pci.function]]
bus = 0
slot = 5
vendor = 0x3D3D
device = 0x0004
class = 0x03
subclass = 0x80
command = 0x0003
mirror = true

[[pci.function]]
bus = 1
slot = 3
function = 0
vendor = 0x8086
device = 0x1234

[[pci.function]]
bus = 1
slot = 3
function = 1
vendor = 0x8086
device = 0x1235
)";

HFILE OpenOemhlp() {
    HFILE file = 0;
    ULONG action = 0;
    EXPECT_EQ(DosOpen("OEMHLP$", &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    return file;
}

// Sub-function 3 exactly as the detection sends it: 5 bytes in, 5 bytes out.
std::array<UCHAR, 5> ReadConfig(HFILE file, int bus, int device, int function, int offset) {
    // Device and function share one byte as device*8+function, so slot 5 function 3 gives 43. The
    // final 4 asks for four bytes of configuration space.
    UCHAR params[5] = {3, UCHAR(bus), UCHAR(device * 8 + function), UCHAR(offset), 4};
    std::array<UCHAR, 5> data{};
    ULONG paramLen = 5, dataLen = 5;
    EXPECT_EQ(DosDevIOCtl(file, 0x80, 0x0B, params, 5, &paramLen, data.data(), 5, &dataLen),
              NO_ERROR);
    EXPECT_EQ(dataLen, 5u);
    return data;
}

ULONG Value(const std::array<UCHAR, 5>& d) {
    // Byte 0 is the status, and bytes 1 to 4 form a little-endian value. For example, {0, 0x02,
    // 0x10, 0x54, 0x47} gives 0x47541002.
    return ULONG(d[1]) | ULONG(d[2]) << 8 | ULONG(d[3]) << 16 | ULONG(d[4]) << 24;
}

TEST(Oemhlp, PciPacketsOnASyntheticBus) {
    TestMachine m(kBus);
    const HFILE file = OpenOemhlp();

    // Sub-function 0 asks about the PCI BIOS. The data is pre-filled with 0xEE so any byte left
    // unwritten would show.
    UCHAR query[1] = {0};
    UCHAR bios[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    ULONG paramLen = 1, dataLen = 5;
    ASSERT_EQ(DosDevIOCtl(file, 0x80, 0x0B, query, 1, &paramLen, bios, 5, &dataLen), NO_ERROR);
    EXPECT_EQ(bios[0], 0);                // success
    EXPECT_NE(bios[2] | bios[3] << 8, 0); // a version
    // Bus 1 is the highest bus listed in kBus.
    EXPECT_EQ(bios[4], 1);                // last bus

    struct ReadCase {
        int bus, device, function, offset;
        ULONG value;
    };
    // Offset 0 puts the vendor in the low half and the device in the high half, so 0x1002 and
    // 0x4754 give 0x47541002. Every absent function, slot or bus reads as all ones.
    const std::vector<ReadCase> cases = {
        {0, 2, 0, 0, 0x47541002},  {0, 2, 0, 4, 0x00000007}, // command register, status 0
        {0, 2, 0, 8, 0x0300005A},  // class, sub-class, interface, revision
        {0, 2, 1, 0, 0xFFFFFFFF},  // a single-function device answers once
        {0, 3, 0, 0, 0xFFFFFFFF},  // empty slot
        {1, 3, 0, 12, 0x00800000}, // header type: several functions
        {1, 3, 1, 0, 0x12358086},  {1, 3, 2, 0, 0xFFFFFFFF},
        {2, 0, 0, 0, 0xFFFFFFFF}, // no such bus
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.bus) + ":" + std::to_string(c.device) + "." +
                     std::to_string(c.function) + " @" + std::to_string(c.offset));
        const auto data = ReadConfig(file, c.bus, c.device, c.function, c.offset);
        EXPECT_EQ(data[0], 0);
        EXPECT_EQ(Value(data), c.value);
    }
    // The mirror device shows the same header at all eight function numbers.
    for (int function = 0; function < 8; ++function) {
        // Every function number of the mirror device reads vendor 0x3D3D and device 0x0004, and
        // class 0x03, subclass 0x80 in the top half of offset 8.
        EXPECT_EQ(Value(ReadConfig(file, 0, 5, function, 0)), 0x00043D3Du);
        EXPECT_EQ(Value(ReadConfig(file, 0, 5, function, 8)) >> 16, 0x0380u);
    }
    // This device serves only category 0x80.
    EXPECT_EQ(DosDevIOCtl(file, 0x81, 0x0B, query, 1, &paramLen, bios, 5, &dataLen),
              ERROR_INVALID_CATEGORY);
    EXPECT_EQ(DosClose(file), NO_ERROR);
}

// A crowded bus: every function of the first 64 buses present, each with its own device ID, the
// slots multi-function. Every address answers with its own function; the buses above answer none.
TEST(Oemhlp, EveryAddressOfAFullBusAnswersWithItsOwnFunction) {
    // Bits 8 and up of an address hold the bus, bits 3 to 7 the slot and bits 0 to 2 the function,
    // so 0x0123 is bus 1, slot 4, function 3. The device ID is the address itself, at most 16383.
    std::string toml;
    for (int address = 0; address < 64 * 256; ++address)
        toml += "[[pci.function]]\nbus = " + std::to_string(address >> 8) +
                "\nslot = " + std::to_string((address >> 3) & 31) +
                "\nfunction = " + std::to_string(address & 7) +
                "\nvendor = 0x1002\ndevice = " + std::to_string(address) + "\n";
    TestMachine m(toml);
    const HFILE file = OpenOemhlp();
    int wrong = 0;
    // All 256 buses are probed, so buses 64 to 255 must read as empty.
    for (int address = 0; address < 256 * 256; ++address) {
        const int bus = address >> 8, slot = (address >> 3) & 31, function = address & 7;
        // A present function reads its address as the device in the high half, so address 5 gives
        // 0x00051002.
        const ULONG expected = bus < 64 ? 0x1002u | ULONG(address) << 16 : 0xFFFFFFFFu;
        if (Value(ReadConfig(file, bus, slot, function, 0)) != expected) ++wrong;
        // Offset 12 must read 0x00800000 on every present function, because each of these slots
        // lists all eight functions.
        if (bus < 64 && Value(ReadConfig(file, bus, slot, function, 12)) != 0x00800000u) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(DosClose(file), NO_ERROR);
}

TEST(Oemhlp, MissingDeviceOrBios) {
    {
        // With the device switched off, OEMHLP$ does not open, and neither does a device name that
        // was never defined.
        TestMachine m("[devices]\noemhlp = false\n");
        HFILE file = 0;
        ULONG action = 0;
        EXPECT_NE(DosOpen("OEMHLP$", &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                          OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
                  NO_ERROR);
        EXPECT_NE(DosOpen("\\DEV\\NOSUCH$", &file, &action, 0, FILE_NORMAL,
                          OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE,
                          nullptr),
                  NO_ERROR);
    }
    {
        // Without a PCI BIOS the device still opens, but the query's status byte is nonzero.
        TestMachine m("[pci]\nbios = false\n");
        const HFILE file = OpenOemhlp();
        UCHAR query[1] = {0};
        UCHAR bios[5] = {};
        ULONG paramLen = 1, dataLen = 5;
        ASSERT_EQ(DosDevIOCtl(file, 0x80, 0x0B, query, 1, &paramLen, bios, 5, &dataLen), NO_ERROR);
        EXPECT_NE(bios[0], 0);
        DosClose(file);
    }
}

TEST(DosDevice, RestartRequestIsRecordedNotPerformed) {
    TestMachine m;
    HFILE file = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("\\DEV\\DOS$", &file, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr),
              NO_ERROR);
    // Function 0xAC is refused and leaves no events.log behind.
    EXPECT_EQ(DosDevIOCtl(file, 0xD5, 0xAC, nullptr, 0, nullptr, nullptr, 0, nullptr),
              ERROR_BAD_COMMAND);
    EXPECT_FALSE(std::filesystem::exists(m.Folder() / "events.log"));
    // Function 0xAB is accepted and leaves exactly one line in the machine folder's events.log.
    EXPECT_EQ(DosDevIOCtl(file, 0xD5, 0xAB, nullptr, 0, nullptr, nullptr, 0, nullptr), NO_ERROR);
    EXPECT_EQ(DosClose(file), NO_ERROR);
    EXPECT_EQ(TestMachine::Read(m.Folder() / "events.log"), "restart requested\n");
}

} // namespace
