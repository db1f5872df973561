/*
 * Turns the adapter search and the driver table lookup into one DetectResult code. The codes are:
 * nothing checked below request 2, no adapter, no or unreadable table, not listed, or listed with
 * its status.
 */
#include "display_detection.h"

#include "display_device.h"
#include "driver_table.h"

#include <memory>

namespace {

constexpr int kFirstRequestWithDetection = 2;

} // namespace

int DetectDisplayAdapter(int request, const char*, const char* tableName) {
    if (request < kFirstRequestWithDetection) return DetectNoPciDisplay;
    const std::optional<PciDeviceRecord> device = FindDisplayDevice();
    if (!device) return DetectNoPciDisplay;
    const std::unique_ptr<OS2FILE, FileCloser> table(Os2Fopen(tableName, "rb"));
    if (!table) return DetectNoTable;
    int supported = 0;
    switch (MatchDriverTable(*device, table.get(), supported)) {
    case kTableMatch:
        // A line that carries the IDs but whose status is not '0' still counts as listed.
        return supported ? DetectSupported : DetectListedUnsupported;
    case kTableUnreadable:
        return DetectNoTable;
    default:
        return DetectNotListed;
    }
}
