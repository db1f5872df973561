// The installer finds its payload by the first occurrence of each marker in its own file, so
// the code that goes into the installer must not carry the marker texts in plain form.
#include "letter_pairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(MarkerAbsence, StartupLibraryHoldsTheMarkersOnlyAsLetterPairs) {
    std::ifstream in(KV_STARTUP_ARCHIVE, std::ios::binary);
    ASSERT_TRUE(in) << KV_STARTUP_ARCHIVE;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto contains = [&](std::string_view text) {
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    };
    // The stored forms are there, so this is the right file and the search works.
    EXPECT_TRUE(contains(kHeaderMarkerLetters));
    EXPECT_TRUE(contains(kPackageMarkerLetters));
    EXPECT_FALSE(contains("KAVRIN-HEADER"));
    EXPECT_FALSE(contains("KAVRIN-ACE"));
    EXPECT_FALSE(contains("KAVRIN"));
}

} // namespace
