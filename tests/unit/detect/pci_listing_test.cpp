// `os2machine show` lists the PCI functions as the detection sees them.
#include "pci_test_bus.h"
#include "test_machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string Show(const TestMachine& machine) {
    const std::string command =
        std::string(KV_BINARY_DIR) + "/os2machine show '" + machine.Folder().string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}

TEST(PciListing, ShowsWhatTheDetectionSees) {
    TestMachine machine(PciBus(
        {{.slot = 0, .vendor = 0x8086, .device = 0x0D57, .baseClass = 0x06, .command = 0},
         {.slot = 2, .command = 0x0005},
         {.slot = 3, .vendor = 0x3D3D, .device = 0x0004, .subClass = 0x80, .mirror = true}}));
    const std::string shown = Show(machine);
    EXPECT_NE(shown.find("synthetic bus, 3 functions"), std::string::npos) << shown;
    EXPECT_NE(shown.find("00:00.0  8086:0d57  class 06/00  io off memory off\n"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("00:02.0  1002:4754  class 03/00  io on  memory off\n"), std::string::npos)
        << shown;
    // The mirrored device once, marked as the one the installer checks.
    EXPECT_NE(shown.find("00:03.0  3d3d:0004  class 03/80  io on  memory on  <- the display "
                         "adapter checked\n"),
              std::string::npos)
        << shown;
    // Its repeats at the other function numbers are one line, not counted.
    EXPECT_NE(shown.find("synthetic bus, 3 functions counted, 7 more functions skipped as "
                         "repeats"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("00:03.1-7 3d3d:0004  not counted: the same device as the function "
                         "before\n"),
              std::string::npos)
        << shown;
}

TEST(PciListing, ShowsTheFunctionsTheDetectionSkips) {
    // A second function with the device ID of the first is skipped by the detection; it is
    // still listed. One counted function is "1 function".
    TestMachine machine(PciBus({{.slot = 4, .function = 0}, {.slot = 4, .function = 1}}));
    const std::string shown = Show(machine);
    EXPECT_NE(shown.find("synthetic bus, 1 function counted, 1 more function skipped as repeats "),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("00:04.0  1002:4754  class 03/00"), std::string::npos) << shown;
    EXPECT_NE(shown.find("00:04.1   1002:4754  not counted"), std::string::npos) << shown;
}

TEST(PciListing, SaysWhyNothingCanBeFound) {
    struct Case {
        std::string toml, line;
    } cases[] = {
        {PciBus({{.command = 0x0001}}), "no enabled display adapter the installer can check"},
        {"", "synthetic bus, no functions"},
        {"[pci]\nbios = false\n", "no PCI BIOS"},
        {"[devices]\noemhlp = false\n", "no OEMHLP$ device"},
    };
    for (const Case& c : cases) {
        TestMachine machine(c.toml);
        const std::string shown = Show(machine);
        EXPECT_NE(shown.find(c.line), std::string::npos) << shown;
    }
}

} // namespace
