// Reading the update description line by line, in pieces a line buffer can hold.
#pragma once

#include "os2_stdio.h"

#include <cstddef>

inline constexpr std::size_t kIniLineSize = 256;
// A longer line is read as several lines of at most this many characters.
inline constexpr std::size_t kIniLineMax = 254;

// Zeroes the buffer, reads up to and including the next line feed, at most kIniLineMax
// characters, and cuts the text at its first CR or LF. False at the end of the file.
bool ReadIniLine(OS2FILE* stream, char (&line)[kIniLineSize]);
