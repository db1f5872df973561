// os2machine desktop: the machine's Workplace Shell objects as a tree.
#pragma once

#include <filesystem>

int PrintDesktop(const std::filesystem::path& machineFolder);
