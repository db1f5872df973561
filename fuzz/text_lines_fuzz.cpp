// The update description's line splitter and the driver table's walk, on any bytes. The first
// byte chooses the target; both are checked against what must hold for every input.
#include "driver_table.h"
#include "key_value_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "violated: %s\n", what);
    std::abort();
}

// Bit 1 of the selector: the update check's characters, or three taken from the input.
void SplitLine(std::uint8_t selector, const std::uint8_t* data, std::size_t size) {
    char comment = '#', separator = '=', quote = '"';
    if ((selector & 2) && size >= 3) {
        comment = char(data[0]);
        separator = char(data[1]);
        quote = char(data[2]);
        data += 3;
        size -= 3;
    }
    const std::string line(reinterpret_cast<const char*>(data), size);
    const KeyValueLine parsed = ParseKeyValueLine(line.c_str(), comment, separator, quote);
    // Nothing is added: the three texts come out of the first 255 bytes of the line.
    Require(parsed.key.size() + parsed.value.size() + parsed.rest.size() <= kKeyValueLineMax,
            "the texts fit the line");
    if (quote == separator) return;
    // Quotes go before the walk reaches a separator; only the rest may keep some.
    Require(parsed.key.find(quote) == std::string::npos, "no quote in the key");
    Require(parsed.value.find(quote) == std::string::npos, "no quote in the value");
    // Without quotes every separator splits: none is left in key or value.
    if (line.substr(0, kKeyValueLineMax).find(quote) == std::string::npos) {
        Require(parsed.key.find(separator) == std::string::npos, "no separator in the key");
        Require(parsed.value.find(separator) == std::string::npos, "no separator in the value");
    }
}

void WalkTable(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return;
    const USHORT vendor = USHORT(data[0] | data[1] << 8), device = USHORT(data[2] | data[3] << 8);
    const char* table = reinterpret_cast<const char*>(data + 4);
    const std::size_t tableSize = size - 4;
    int status = -1;
    const int result = MatchDriverTableText(table, tableSize, vendor, device, status);
    Require(result == kTableNoMatch || result == kTableMatch, "a match or none");
    Require(result == kTableNoMatch || status == 0 || status == 1, "a status with a match");

    // Listed first, the device is found whatever follows.
    char first[40];
    const int length =
        std::snprintf(first, sizeof first, "0 %04X:%04x drv.bpd ;\r\n", vendor, device);
    const std::string listed =
        std::string(first, std::size_t(length)) + std::string(table, tableSize);
    status = -1;
    Require(MatchDriverTableText(listed.data(), listed.size(), vendor, device, status) ==
                    kTableMatch &&
                status == 1,
            "a device listed first is found as supported");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    if (data[0] & 1)
        WalkTable(data + 1, size - 1);
    else
        SplitLine(data[0], data + 1, size - 1);
    return 0;
}
