// The process's file handles: host files and devices, with OS/2 sharing modes checked between
// the opens of this process.
#pragma once

#include "devices.h"
#include "drive_paths.h"
#include "os2_cp.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace cp {

struct OpenFile {
    int fd = -1;
    bool closeFd = true;            // false for the standard handles 0, 1 and 2
    std::unique_ptr<Device> device; // set for a device, fd is then -1
    std::string host;
    char drive = 0; // whose free space the file's growth takes
    ULONG access = OPEN_ACCESS_READONLY;
    ULONG share = OPEN_SHARE_DENYNONE;
    // Which host file it is. Learnt only when another open or a call by name asks, for a file
    // made without a name (unnamed_files.cpp): most are named and closed before anyone does.
    // Read and learnt under the handle table's lock.
    bool identityKnown = true;
    dev_t hostDevice = 0;
    ino_t hostInode = 0;
    // Created by this open as a normal file, and no attributes set on it since: setting them
    // to normal again has nothing to do.
    std::atomic<bool> attributesPlain{false};
    // Opened without a name and not named yet: closing it frees what was written to it.
    bool unnamed = false;
    // For an unnamed file, the status its future folder had when the file was opened, when
    // resolving the future name took it, and when: naming it there soon after needs no new look
    // (unnamed_files.cpp).
    bool folderSeenKnown = false;
    struct stat folderSeen {};
    std::chrono::steady_clock::time_point folderSeenAt;
    // The future name as given to the open and what resolving it gave, while the folder was
    // a remembered one held open: naming it soon by that same text needs no second resolving
    // as long as no remembered folder changed since (ResolvedFoldersGeneration).
    std::string futureText;
    std::string futureFolder;           // its folder's host path
    std::optional<ResolvedPath> future; // kept in place: no allocation of its own
    std::uint64_t futureGeneration = 0;

    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile();
};

std::shared_ptr<OpenFile> FindFile(HFILE handle);
// Gives an open host file a handle; ERROR_SHARING_VIOLATION when another open of this process
// refuses it.
APIRET AddOpenFile(std::shared_ptr<OpenFile> file, PHFILE handle);

// True while some handle of this process has the host file open.
bool IsFileOpen(const std::filesystem::path& host);
// The same for a file whose status the caller holds.
bool IsFileOpen(const struct stat& status);
// The attributes of the host file were set through its name: no open handle of it takes them
// as plain any longer.
void NoteAttributesSet(const struct stat& status);

} // namespace cp
