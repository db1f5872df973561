// The payload markers are held in the program only as letter pairs, so that the program image
// itself never contains a marker: the search for a marker must meet the payload's copy first.
#pragma once

#include <string>
#include <string_view>

// Each byte b is stored as 'A' + (b >> 4) followed by 'A' + (b & 15).
inline constexpr std::string_view kHeaderMarkerLetters = "ELEBFGFCEJEOCNEIEFEBEEEFFC";
inline constexpr std::string_view kPackageMarkerLetters = "ELEBFGFCEJEOCNEBEDEF";

// One byte per pair of letters; a trailing odd letter is ignored.
std::string DecodeLetterPairs(std::string_view letters);
