// The current drive and the current directory of every drive: one set for the whole process,
// shared by all threads, as on OS/2. The host's own working directory is never touched.
#pragma once

#include <string>
#include <vector>

namespace cp {

char CurrentDriveLetter();
// The current directory of a drive as names below its root (empty at the root).
std::vector<std::string> CurrentDirectoryOf(char drive);

} // namespace cp
