// Field splitting shared by the header and the package markers: '-' separates fields, '~' ends
// the last one.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr char kFieldSeparator = '-';
inline constexpr char kFieldEnd = '~';

// Decimal as the header stores numbers: leading blanks skipped, an optional sign, digits up to
// the first other character; no digits give 0. Values beyond the range saturate.
std::int64_t ParseFieldNumber(std::string_view field);
