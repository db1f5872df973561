/*
 * Checks the code page 850 conversion both per byte and per string. Each of the 256 bytes maps to
 * its own character, so a byte-to-character-to-byte round trip returns the byte. A character
 * outside the table gives an empty result by itself and '?' inside a string.
 */
#include "display/cp850.h"

#include <gtest/gtest.h>

using namespace display;

namespace {

TEST(Cp850, MapsBytesBothWays) {
    const std::pair<std::uint8_t, char32_t> cases[] = {
        {'A', U'A'},       {0x81, U'ü'},      {0x84, U'ä'},      {0x9C, U'£'},
        {0xC4, U'\u2500'}, {0xB3, U'\u2502'}, {0xE1, U'ß'},      {0xD5, U'\u0131'},
        {0xF0, U'\u00AD'}, {0xFF, U'\u00A0'}, {0x9F, U'\u0192'},
    };
    for (auto [byte, uc] : cases) {
        EXPECT_EQ(Cp850ToUnicode(byte), uc) << int(byte);
        EXPECT_EQ(UnicodeToCp850(uc), byte) << int(byte);
    }
    // Every byte has its own character.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(UnicodeToCp850(Cp850ToUnicode(static_cast<std::uint8_t>(b))), b);
    // The euro sign has no byte in the table, so the reverse lookup is empty.
    EXPECT_FALSE(UnicodeToCp850(U'€'));
}

TEST(Cp850, ConvertsStrings) {
    EXPECT_EQ(Cp850ToUtf8("Gr\x81\xE1"
                          "e \xC4"),
              "Grüße ─");
    // The euro becomes '?', while the rest of the UTF-8 text maps character for character.
    EXPECT_EQ(Utf8ToCp850("Grüße ─ €"), "Gr\x81\xE1"
                                        "e \xC4 ?");
    // Bytes that are not UTF-8 are taken as code page 850 already.
    EXPECT_EQ(Utf8ToCp850("\x81\xC4x"), "\x81\xC4x");
}

} // namespace
