// The PCI display adapter check against the product's driver table.
#pragma once

enum DetectResult : int {
    DetectSupported = 0,
    DetectListedUnsupported = -1,
    DetectNotListed = -2,
    DetectNoPciDisplay = -3,
    DetectNoTable = -4,
};

// The wizard passes 2, "install" and "driver.tab"; only the table's name is used.
int DetectDisplayAdapter(int request, const char* purpose, const char* tableName);
