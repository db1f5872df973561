// OS/2 file attributes on host files. Read-only is the host's write permission; hidden, system
// and archived live in the user extended attribute "user.os2.attrib" (one byte). On a host file
// system without user xattrs those three read as clear and setting them is ignored.
#pragma once

#include "os2_cp.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace cp {

ULONG QueryAttributes(const std::filesystem::path& host);
// Applies FILE_READONLY, FILE_HIDDEN, FILE_SYSTEM, FILE_ARCHIVED; FILE_DIRECTORY is ignored.
APIRET SetAttributes(const std::filesystem::path& host, ULONG attributes);
bool IsReadOnly(const std::filesystem::path& host);

// The same for a caller that knows the entry's mode (links followed) already.
ULONG QueryAttributes(const std::filesystem::path& host, mode_t mode);
APIRET SetAttributes(const std::filesystem::path& host, ULONG attributes,
                     const struct stat& status);
bool IsReadOnly(const struct stat& status);
// The same for the entry `name` of the open folder `folder` whose host path is `folderHost`:
// asked relative to the folder where the host can, which spares it the walk of the full path.
ULONG QueryAttributesAt(int folder, const char* name, const std::string& folderHost, mode_t mode);
// The same on an open file.
APIRET SetAttributes(int fd, ULONG attributes);

} // namespace cp
