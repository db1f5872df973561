// The free space of drives whose machine.toml sets `free_mb`: the process counts what its writes
// add to files there (and what deletes and truncation give back), and a write beyond the free
// space fails with ERROR_DISK_FULL, as on a full disk. Cheap: no file-system query per write.
// Drives without `free_mb` are left to the host's own disk. Safe from any thread.
#pragma once

#include "os2_cp.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sys/types.h>

namespace cp {

// Whether the drive's space is counted.
bool CountsSpace(char drive);

// The free bytes the drive has now: free_mb less what this process added since it started.
// Only for a drive that CountsSpace.
std::uint64_t FreeBytes(char drive);

// Takes up to `bytes` of the drive's free space; returns how many were taken (all of them on a
// drive that does not count).
std::uint64_t TakeSpace(char drive, std::uint64_t bytes);
void GiveBackSpace(char drive, std::uint64_t bytes);

// Writes `size` bytes at the descriptor's position (its end when `append`), counting the growth
// of the file against the drive's free space. Returns the bytes written; `rc` is ERROR_DISK_FULL
// when not all of them fitted, or the host's error.
std::size_t WriteCounted(int fd, char drive, bool append, const void* data, std::size_t size,
                         APIRET& rc);

// Sets the file's size, counting growth and giving back what a shrink frees.
APIRET ResizeCounted(int fd, char drive, off_t size);

// What removing (or replacing) the file would free: its size, unless other links keep its data;
// 0 on a drive that does not count. Given back with GiveBackSpace once the file is gone.
std::uint64_t FreedByRemoving(char drive, const std::filesystem::path& host);

} // namespace cp
