/*
 * Walks the table's bytes with one cursor, line by line. Comment lines and runs of CR and LF are
 * skipped, and every other line is parsed into status, vendor and device. The walk ends at the
 * first line whose IDs equal the ones sought, at the first line cut short, or at the end of the
 * bytes.
 */
#include "driver_table.h"

namespace {

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}
// Blanks inside a line; CR and LF end it.
bool IsLineBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Leading blanks skipped, then digits up to the first other character; kept to 16 bits.
USHORT ReadHexField(const char* p, const char* end) {
    while (p < end && IsLineBlank(*p))
        ++p;
    unsigned value = 0;
    // Only the last four digits survive: "12345" gives 0x2345, and a field with no digits gives 0.
    for (int digit; p < end && (digit = HexDigit(*p)) >= 0; ++p)
        value = (value << 4 | unsigned(digit)) & 0xFFFF;
    return USHORT(value);
}

class TableWalk {
public:
    TableWalk(const char* text, std::size_t size) : p_(text), end_(text + size) {}

    int Find(USHORT vendor, USHORT device, int& statusOut) {
        while (p_ < end_) {
            if (*p_ == ';') {
                SkipToLineEnd();
            } else if (IsLineEnd(*p_)) {
                while (p_ < end_ && IsLineEnd(*p_))
                    ++p_;
            } else {
                USHORT lineVendor = 0, lineDevice = 0;
                // A line broken before its token's end stops the walk: the rest is not read.
                if (!ReadDataLine(statusOut, lineVendor, lineDevice)) return kTableNoMatch;
                if (lineVendor == vendor && lineDevice == device) return kTableMatch;
            }
        }
        return kTableNoMatch;
    }

private:
    bool AtLineEnd() const { return p_ >= end_ || IsLineEnd(*p_); }
    void SkipToLineEnd() {
        while (!AtLineEnd())
            ++p_;
    }

    bool ReadDataLine(int& statusOut, USHORT& vendor, USHORT& device) {
        // statusOut is written for every data line parsed, so after a miss it holds the status of
        // the last line read, not of a match.
        statusOut = *p_ == '0' ? 1 : 0;
        ++p_;
        if (AtLineEnd()) return false;
        ++p_; // the character between status and vendor
        const char* vendorField = p_;
        // The vendor field runs up to the colon; a line without a colon ends the walk.
        while (!AtLineEnd() && *p_ != ':')
            ++p_;
        if (AtLineEnd()) return false;
        vendor = ReadHexField(vendorField, p_);
        // The colon is stepped over. The device field ends at the first blank, so "1002:4754"
        // followed by a tab reads device 0x4754.
        const char* deviceField = ++p_;
        while (!AtLineEnd() && !IsLineBlank(*p_))
            ++p_;
        if (AtLineEnd()) return false;
        device = ReadHexField(deviceField, p_);
        while (!AtLineEnd() && IsLineBlank(*p_))
            ++p_;
        if (AtLineEnd()) return false; // no token
        while (!AtLineEnd() && !IsLineBlank(*p_))
            ++p_;
        if (AtLineEnd()) return false; // nothing behind the token
        // The blank that ended the token is stepped over before the rest of the line is dropped,
        // comment included.
        ++p_;
        SkipToLineEnd();
        return true;
    }

    const char* p_;
    const char* end_;
};

} // namespace

int MatchDriverTableText(const char* text, std::size_t size, USHORT vendor, USHORT device,
                         int& statusOut) {
    return TableWalk(text, size).Find(vendor, device, statusOut);
}
