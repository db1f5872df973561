// The whole detection on synthetic buses: the shipped driver table, then small tables.
#include "display_detection.h"
#include "os2_cp.h"
#include "pci_test_bus.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The table the product ships, read from the source tree, so the cases below check the same file
// an install would use.
const fs::path kShippedTable = fs::path(KV_SOURCE_DIR) / "product" / "support" / "driver.tab";

// A machine with the given bus and the table as C:\driver.tab, C:\ the current directory.
class Detection {
public:
    // The machine is built first because it provides drive C. An empty table string leaves no
    // driver.tab at all, which lets TableProblems test a missing file or put its own file in place
    // afterwards.
    Detection(const std::string& toml, const std::string& table) : machine_(toml) {
        if (!table.empty()) machine_.Put('C', "driver.tab", table);
        // Drive 3 is C, counting A as 1. With C the current disk and its root the current
        // directory, the bare name "driver.tab" that Run passes resolves to C:\driver.tab.
        EXPECT_EQ(DosSetDefaultDisk(3), NO_ERROR);
        EXPECT_EQ(DosSetCurrentDir("\\"), NO_ERROR);
    }
    // The default request is 2 because RequestBelowTwoAsksNothing shows that lower requests return
    // DetectNoPciDisplay whatever the bus holds.
    int Run(int request = 2) { return DetectDisplayAdapter(request, "install", "driver.tab"); }
    TestMachine& Machine() { return machine_; }

private:
    TestMachine machine_;
};

// Read again for each case, so every Detection gets its own copy of the file.
std::string ShippedTable() {
    return TestMachine::Read(kShippedTable);
}

TEST(DisplayDetection, ShippedTableOnSyntheticBuses) {
    ASSERT_TRUE(fs::exists(kShippedTable));
    // The variants below copy this device and change one field each, so every case differs from
    // the listed device in just one respect.
    const TestPciFunction rage; // 1002:4754, VGA, I/O and memory decoding on
    TestPciFunction memoryOff = rage, ioOff = rage, preClass = rage, xga = rage;
    // Against 0x0007, the value 0x0005 clears only memory decoding (bit 1) and 0x0006 clears only
    // I/O decoding (bit 0).
    memoryOff.command = 0x0005;
    ioOff.command = 0x0006;
    // Class 00/01 is how PCI marks a VGA device built before class codes; the table still
    // recognises it.
    preClass.baseClass = 0x00;
    preClass.subClass = 0x01;
    xga.subClass = 0x01;
    // Subclass 0x80 devices get different results by vendor. The 3D3D and 104C ones are supported,
    // while the 1002 one is not detected even though its IDs are listed.
    TestPciFunction vireoOther{.vendor = 0x3D3D, .device = 0x0004, .subClass = 0x80};
    TestPciFunction tarvicOther{.vendor = 0x104C, .device = 0x6253, .subClass = 0x80};
    TestPciFunction kalenOther = rage;
    kalenOther.subClass = 0x80;
    TestPciFunction unlisted{.vendor = 0x8086, .device = 0x1234};
    // A bridge in slot 0 ahead of the display device shows that functions of other classes are
    // passed over.
    TestPciFunction bridge{.slot = 0, .vendor = 0x8086, .device = 0x0D57, .baseClass = 0x06};
    // A disabled device in slot 1 is skipped, so the unlisted one in slot 3 decides and gives
    // DetectNotListed.
    TestPciFunction disabledFirst = memoryOff, unlistedBehind = unlisted;
    disabledFirst.slot = 1;
    unlistedBehind.slot = 3;
    // The reverse order: the enabled unlisted device in slot 1 decides, and the listed one behind
    // it is never reached.
    TestPciFunction unlistedFirst = unlisted, listedBehind = rage;
    unlistedFirst.slot = 1;
    listedBehind.slot = 3;
    // Found only if the walk goes past bus 0.
    TestPciFunction onBusTwo = rage;
    onBusTwo.bus = 2;

    struct Case {
        const char* what;
        std::string toml;
        int result;
    } cases[] = {
        {"VGA 1002:4754 with both decode bits", PciBus({bridge, rage}), DetectSupported},
        {"memory decoding off", PciBus({bridge, memoryOff}), DetectNoPciDisplay},
        {"I/O decoding off", PciBus({ioOff}), DetectNoPciDisplay},
        {"device older than class codes", PciBus({preClass}), DetectSupported},
        {"XGA", PciBus({xga}), DetectSupported},
        {"other display controller from 3D3D", PciBus({vireoOther}), DetectSupported},
        {"other display controller from 104C", PciBus({tarvicOther}), DetectSupported},
        {"other display controller from 1002", PciBus({kalenOther}), DetectNoPciDisplay},
        {"unlisted VGA", PciBus({unlisted}), DetectNotListed},
        {"no display device", PciBus({bridge}), DetectNoPciDisplay},
        {"empty bus", "", DetectNoPciDisplay},
        {"disabled device skipped for the next", PciBus({disabledFirst, unlistedBehind}),
         DetectNotListed},
        {"the first enabled one wins", PciBus({unlistedFirst, listedBehind}), DetectNotListed},
        {"a device behind bus 0", PciBus({bridge, onBusTwo}), DetectSupported},
        {"no PCI BIOS", "[pci]\nbios = false\n" + PciBus({rage}), DetectNoPciDisplay},
        {"no OEMHLP$", "[devices]\noemhlp = false\n" + PciBus({rage}), DetectNoPciDisplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh machine, so no file or bus state carries over between cases.
        Detection detection(c.toml, ShippedTable());
        EXPECT_EQ(detection.Run(), c.result);
    }
}

TEST(DisplayDetection, RequestBelowTwoAsksNothing) {
    // The default function is the listed device. The same Detection is run three times, and the
    // last call shows that this bus would be supported once the request is 2.
    Detection detection(PciBus({TestPciFunction{}}), ShippedTable());
    EXPECT_EQ(detection.Run(1), DetectNoPciDisplay);
    EXPECT_EQ(detection.Run(0), DetectNoPciDisplay);
    EXPECT_EQ(detection.Run(2), DetectSupported);
}

TEST(DisplayDetection, TableProblems) {
    const std::string bus = PciBus({TestPciFunction{}});
    {
        SCOPED_TRACE("no driver.tab");
        Detection detection(bus, "");
        EXPECT_EQ(detection.Run(), DetectNoTable);
    }
    {
        SCOPED_TRACE("driver.tab cannot be read");
        Detection detection(bus, "");
        // A directory under the table's name exists but cannot be read as a file. It is reported
        // the same as a missing table.
        fs::create_directory(detection.Machine().Drive('C') / "driver.tab");
        EXPECT_EQ(detection.Run(), DetectNoTable);
    }
    {
        SCOPED_TRACE("no display device: the table is not even opened");
        // With command 0x0001 memory decoding is off, so no device qualifies. The result is
        // DetectNoPciDisplay rather than DetectNoTable, which shows the bus is checked before the
        // table is opened.
        Detection detection(PciBus({TestPciFunction{.command = 0x0001}}), "");
        EXPECT_EQ(detection.Run(), DetectNoPciDisplay);
    }
    {
        SCOPED_TRACE("empty table");
        Detection detection(bus, "");
        // An empty file opens and reads without error but has no lines, so the device is not
        // listed.
        detection.Machine().Put('C', "driver.tab", "");
        EXPECT_EQ(detection.Run(), DetectNotListed);
    }
    {
        SCOPED_TRACE("the table is found by any case of its name");
        Detection detection(bus, "");
        // Written in upper case, yet found by Run's lower-case name.
        detection.Machine().Put('C', "DRIVER.TAB", "0 1002:4754 klr54.bpd ; Rage\r\n");
        EXPECT_EQ(detection.Run(), DetectSupported);
    }
}

TEST(DisplayDetection, OwnTables) {
    // The default function, 1002:4754, is looked up in each small table.
    const std::string bus = PciBus({TestPciFunction{}});
    struct Case {
        const char* what;
        const char* table;
        int result;
    } cases[] = {
        {"listed with status 1", "1 1002:4754 klr54.bpd ; not in this release\r\n",
         DetectListedUnsupported},
        {"status other than 0 or 1", "x 1002:4754 klr54.bpd ; ?\n", DetectListedUnsupported},
        {"listed further down", "0 1002:4755 a ;\n\n\r\r\n0 1002:4754 b ;\n", DetectSupported},
        {"a line stopping after its device ID ends the scan",
         "0 1002:4755\r\n0 1002:4754 klr54.bpd ; Rage\r\n", DetectNotListed},
        {"not listed", "0 1002:4755 klr55.bpd ; Flux\r\n", DetectNotListed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Detection detection(bus, c.table);
        EXPECT_EQ(detection.Run(), c.result);
    }
}

} // namespace
