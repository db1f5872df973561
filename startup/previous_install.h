// The directory of an earlier installation of the product, from the install log.
#pragma once

#include <cstddef>

// Room of the result, terminator included: the directory is offered as the destination, so it
// holds a destination (DestinationDirMax of install_choices.h, which the start-up does not
// include) and its terminator. The wizard checks the two agree where it offers it.
inline constexpr std::size_t kInstallDirSize = 400;

// The directory of the last "qzoption.exe" file record in the install log, or "C:\ORV" on the
// boot drive. The text lives in a buffer of the program and stays valid for the whole run.
const char* FindPreviousInstallDir();
