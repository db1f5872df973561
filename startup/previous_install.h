// The directory of an earlier installation of the product, from the install log.
#pragma once

#include <cstddef>

// Room of the result, terminator included.
inline constexpr std::size_t kInstallDirSize = 400;

// The directory of the last "qzoption.exe" file record in the install log, or "C:\ORV" on the
// boot drive. The text lives in a buffer of the program and stays valid for the whole run.
const char* FindPreviousInstallDir();
