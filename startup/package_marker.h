// The marker in front of each package archive: prefix, package index, member count, '-',
// archive size, '~'. Selecting a package finds its marker and leaves the stream at the archive.
#pragma once

#include "payload_reader.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// The marker's '~' lies within this many bytes behind the package index.
inline constexpr std::size_t kMarkerFieldLimit = 100;

// The package being extracted. MembersDone is counted up by the extracting thread while the
// wizard's thread reads it for the progress bar.
struct SelectedPackage {
    std::atomic<std::int32_t> Index{-1}; // the package selected last
    std::atomic<std::int32_t> MembersTotal{0};
    std::atomic<std::int32_t> MembersDone{0};
    std::atomic<std::int64_t> ArchiveSize{0};
    std::atomic<std::int64_t> ArchiveOffset{0};
    std::atomic<std::int64_t> MarkerOffset{0}; // where the marker itself starts
};

enum SelectResult {
    SelectMarkerMissing = 0, // no marker for this index in the executable
    SelectFound = 1,
    SelectMarkerDamaged = 2, // marker without its '~' in reach
};

// On SelectFound sets every counter of package, resets MembersDone and leaves self at
// ArchiveOffset; otherwise changes nothing.
SelectResult SelectPackage(PayloadReader& self, int index, SelectedPackage& package);
