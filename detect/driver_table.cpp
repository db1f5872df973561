/*
 * Reads the opened table file whole into memory and passes its bytes to the text walk. A file that
 * cannot be sized, allocated or fully read is reported apart from a readable file without a match.
 */
#include "driver_table.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// The whole file in memory, or false when that cannot be done.
bool ReadWholeFile(OS2FILE* file, std::vector<char>& bytes) {
    if (Os2Fseek(file, 0, SEEK_END) != 0) return false;
    const std::int64_t size = Os2Ftell(file);
    // Reading starts again at offset 0, whatever position the caller left the file at.
    if (size < 0 || Os2Fseek(file, 0, SEEK_SET) != 0) return false;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return Os2Fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

} // namespace

int MatchDriverTable(const PciDeviceRecord& device, OS2FILE* table, int& statusOut) {
    std::vector<char> bytes;
    if (!ReadWholeFile(table, bytes)) return kTableUnreadable;
    // An empty file is a readable table with no lines, so it means no match rather than
    // unreadable.
    if (bytes.empty()) return kTableNoMatch;
    return MatchDriverTableText(bytes.data(), bytes.size(), PciVendorId(device),
                                PciDeviceId(device), statusOut);
}
