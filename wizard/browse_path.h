// The directory the destination page browses, and the path steps its list takes: into a
// subdirectory, up with "..", onto another drive.
#pragma once

#include "install_choices.h"

#include <cstddef>
#include <string>

// At most this many characters; longer paths are cut. The browsed path is what the entry field
// shows and Next stores as the destination.
inline constexpr std::size_t BrowsePathMax = DestinationDirMax;

// The destination entry field takes one character more than a destination holds: a trailing
// backslash, which Next drops.
inline constexpr std::size_t DestinationEntryLimit = DestinationDirMax + 1;

// Starts as "C:\"; it always begins with a drive letter and a colon and ends with a backslash
// only when it names a drive's root. It persists while the program runs.
extern std::string BrowsePath;

// The find mask for the directories of path: "*" after a root, "\*" after any other directory.
std::string SearchMask(const std::string& path);

// ".." cuts the path at its last backslash after the first character; a bare drive that is
// left gets its backslash back.
std::string PathUp(const std::string& path);

// A subdirectory: a backslash unless there is one, then the name.
std::string PathInto(const std::string& path, const std::string& name);

// Another drive: only the first letter changes, the rest of the path stays.
std::string PathOnDrive(const std::string& path, char driveLetter);

// What Next keeps of the entry field: at most DestinationDirMax characters, one trailing
// backslash dropped.
std::string StoredDestination(const std::string& entryText);
