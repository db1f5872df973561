// Where a member goes on disk: the checks on its mapped path, the parent directories, the
// newer-file question, the replacement of an existing file and the install-log records.
#pragma once

#include "os2.h"

#include <cstdint>
#include <string>

namespace ace {

// Whether a stored member name may be written: it stays below the base or destination directory
// (no ".." component, no drive or root of its own). The "USERDIR" word maps to the user's
// destination directory and is the one way a member reaches a drive-qualified path.
bool StaysInsideItsDirectory(const std::string& storedName);

// The stored name with every "USERDIR" replaced by the destination directory.
std::string MapMemberName(const std::string& storedName);

// Creates the member's parent directories, logging each one created; ExtractError becomes
// ErrWrite when one cannot be made.
void CreateParentDirs(const std::string& path);

// Opens the destination for a file member, after the directory, newer-file and replacement
// steps; false when there is nothing to write (a directory member, an answer No or Cancel, or an
// error already shown).
bool CreateDestination(const std::string& path, std::uint32_t attributes, std::uint32_t dosDateTime,
                       HFILE& handle);

// Deletes path as a file, then as a directory, then again after releasing a module held open
// for it; shows the access-denied error when all fail.
bool DeleteExisting(const std::string& path);

// One of the three forms of a path record: qualified paths as they are, relative ones behind
// the install base directory.
void WritePathRecord(const char* qualified, const char* joined, const char* separated,
                     const std::string& path);

} // namespace ace
