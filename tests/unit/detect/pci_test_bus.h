// Synthetic PCI functions for machine.toml, written the way a person would list them.
#pragma once

#include <cstdio>
#include <string>

struct TestPciFunction {
    int bus = 0, slot = 2, function = 0;
    unsigned vendor = 0x1002, device = 0x4754;
    unsigned baseClass = 0x03, subClass = 0x00;
    unsigned command = 0x0007; // I/O and memory decoding on, bus master
    bool mirror = false;

    std::string Toml() const {
        char text[256];
        std::snprintf(text, sizeof text,
                      "[[pci.function]]\nbus = %d\nslot = %d\nfunction = %d\nvendor = 0x%04X\n"
                      "device = 0x%04X\nclass = 0x%02X\nsubclass = 0x%02X\ncommand = 0x%04X\n"
                      "mirror = %s\n",
                      bus, slot, function, vendor, device, baseClass, subClass, command,
                      mirror ? "true" : "false");
        return text;
    }
};

inline std::string PciBus(std::initializer_list<TestPciFunction> functions) {
    std::string toml;
    for (const TestPciFunction& f : functions)
        toml += f.Toml() + "\n";
    return toml;
}
