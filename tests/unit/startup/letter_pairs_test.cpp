/*
 * Checks DecodeLetterPairs, which turns each pair of letters into one byte, and checks that the
 * stored marker letters decode to the marker texts.
 */
#include "letter_pairs.h"

#include <gtest/gtest.h>

namespace {

// Inverse of the decoder: the high nibble and then the low nibble are each added to 'A', so the
// byte 'A' (0x41) becomes "EB".
std::string Encode(std::string_view bytes) {
    std::string letters;
    for (unsigned char b : bytes) {
        letters.push_back(static_cast<char>('A' + (b >> 4)));
        letters.push_back(static_cast<char>('A' + (b & 15)));
    }
    return letters;
}

TEST(LetterPairs, DecodesPairsAndIgnoresAnOddLastLetter) {
    struct Case {
        std::string_view letters;
        std::string expected;
    } cases[] = {
        {"", ""},     {"E", ""},         {"EB", "A"},
        {"EBE", "A"}, {"EBECCN", "AB-"}, {"AAPP", std::string("\x00\xff", 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeLetterPairs(c.letters), c.expected) << c.letters;
}

TEST(LetterPairs, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // All 256 byte values survive the round trip, so the letters A to P cover every nibble.
    EXPECT_EQ(DecodeLetterPairs(Encode(all)), all);
}

TEST(LetterPairs, StoredMarkersDecodeToThePayloadMarkers) {
    EXPECT_EQ(DecodeLetterPairs(kHeaderMarkerLetters), "KAVRIN-HEADER");
    EXPECT_EQ(DecodeLetterPairs(kPackageMarkerLetters), "KAVRIN-ACE");
}

} // namespace
