// The standard file status (FILESTATUS3 and the same fields of FILEFINDBUF3) from a host file.
#pragma once

#include "os2_cp.h"

#include <filesystem>
#include <string>

namespace cp {

// False when the host file cannot be examined; `error` then holds the OS/2 code.
bool QueryStatus(const std::filesystem::path& host, FILESTATUS3& status, APIRET& error);
bool QueryStatus(int fd, const std::filesystem::path& host, FILESTATUS3& status, APIRET& error);
// The entry `name` of the open folder `folder` (links followed); `folderHost` is the folder's
// host path.
bool QueryStatusAt(int folder, const char* name, const std::string& folderHost, FILESTATUS3& status,
                   APIRET& error);

} // namespace cp
