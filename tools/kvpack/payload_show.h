// Prints what an installer carries: the header fields, then each package's marker, place and
// members. Returns the exit code: 0 when everything the installer needs was found and read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

int ShowInstaller(const std::vector<std::uint8_t>& installer, std::FILE* out);
