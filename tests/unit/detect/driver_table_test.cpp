// The walk over the driver table's text: line kinds, line ends and the rules that stop it.
#include "driver_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Lookup {
    int result;
    int status;
};

Lookup Find(const std::string& table, USHORT vendor = 0x1002, USHORT device = 0x4754) {
    int status = -7; // untouched unless a data line was read
    const int result = MatchDriverTableText(table.data(), table.size(), vendor, device, status);
    return {result, status};
}

TEST(DriverTable, FindsTheLineAndItsStatus) {
    struct Case {
        const char* what;
        std::string table;
        USHORT vendor, device;
        int result, status;
    } cases[] = {
        {"supported", "0 1002:4754  klr54.bpd/20040628       ; Kalen Rage 4754\r\n", 0x1002, 0x4754,
         1, 1},
        {"listed, other status", "1 1002:4754 klr54.bpd ;\r\n", 0x1002, 0x4754, 1, 0},
        {"lower-case digits", "0 1002:4754 a ;\n0 abcd:ef01 b ;\n", 0xABCD, 0xEF01, 1, 1},
        {"blanks before the vendor", "0   1002:4754\tklr54.bpd\t;\n", 0x1002, 0x4754, 1, 1},
        {"digits stop at the first other character", "0 1002zz:4754; a b\n", 0x1002, 0x4754, 1, 1},
        {"no line end at the end of the file", "0 1002:4754 klr54.bpd ;", 0x1002, 0x4754, 1, 1},
        {"only one character behind the token", "0 1002:4754 klr54.bpd \n", 0x1002, 0x4754, 1, 1},
        {"comments and runs of line ends", ";c\r\n\r\n\n\r;0 1002:4754 x ;\r1 1002:4754 y ;",
         0x1002, 0x4754, 1, 0},
        {"the status of the matching line", "1 1002:4755 a ;\n0 1002:4754 b ;\n", 0x1002, 0x4754, 1,
         1},
        {"no match", "0 1002:4755 a ;\n1 1002:4756 b ;\n", 0x1002, 0x4754, 0, 0},
        {"empty", "", 0x1002, 0x4754, 0, -7},
        {"comments only", "; 0 1002:4754 klr54.bpd ;\r\n;\r\n", 0x1002, 0x4754, 0, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lookup found = Find(c.table, c.vendor, c.device);
        EXPECT_EQ(found.result, c.result);
        EXPECT_EQ(found.status, c.status);
    }
}

TEST(DriverTable, ABrokenLineEndsTheWalk) {
    const std::string wanted = "0 1002:4754 klr54.bpd ; Rage\r\n";
    struct Case {
        const char* what;
        std::string broken;
    } cases[] = {
        {"a status alone", "0\r\n"},
        {"ends before its ':'", "0 1002 4755 klr55.bpd ;\r\n"},
        {"ends right after its device ID", "0 1002:4755\r\n"},
        {"ends in blanks before its token", "0 1002:4755   \r\n"},
        {"ends directly behind its token", "0 1002:4755 klr55.bpd\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Find(wanted).result, 1);
        EXPECT_EQ(Find(c.broken + wanted).result, 0);
        // Broken behind the device's own line, the table still answers.
        EXPECT_EQ(Find(wanted + c.broken).result, 1);
    }
    // A broken line that carries the device's own IDs does not count either, also where the
    // file ends.
    EXPECT_EQ(Find("0 1002:4754\r\n").result, 0);
    EXPECT_EQ(Find("0 1002:4754 klr54.bpd").result, 0);
}

TEST(DriverTable, FieldsAreSixteenBitHexNumbers) {
    // Extra digits shift the older ones out; "0x" is not a prefix but a stop.
    EXPECT_EQ(Find("0 11002:14754 t ;\n").result, 1);
    EXPECT_EQ(Find("0 0x1002:4754 t ;\n").result, 0);
    EXPECT_EQ(Find("0 0x1002:4754 t ;\n", 0x0000, 0x4754).result, 1);
    EXPECT_EQ(Find("0 :4754 t ;\n", 0x0000, 0x4754).result, 1);
}

} // namespace
