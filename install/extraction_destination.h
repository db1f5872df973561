// Where a member goes on disk: the checks on its mapped path, the parent directories, the
// newer-file question, the temporary file the member is written to, and the step that puts a
// checked member in place of the file it replaces (which is saved, not deleted).
#pragma once

#include "os2.h"

#include <cstdint>
#include <string>

namespace ace {

// Whether a stored member name may be written: it stays below the base or destination directory
// (no ".." component, no drive or root of its own). The "USERDIR" word maps to the user's
// destination directory and is the one way a member reaches a drive-qualified path.
bool StaysInsideItsDirectory(const std::string& storedName);

// The stored name with every "USERDIR" replaced by the destination directory (`userPath`, when
// given: the value of %USERPATH%).
std::string MapMemberName(const std::string& storedName);
std::string MapMemberName(const std::string& storedName, const std::string& userPath);

// Creates the member's parent directories, logging each one created; ExtractError becomes
// ErrWrite when one cannot be made. The folders of the member before are known to be there and
// are not looked at again.
void CreateParentDirs(const std::string& path);
// Forgets which folders are known to be there: at the start of every extraction.
void ForgetKnownFolders();

// What becomes of a member once its destination was looked at.
enum class DestinationOutcome {
    Write,     // write the data to `temporary`, then CommitMember
    Directory, // a directory member: made (or found), nothing to write
    Kept,      // the user keeps the newer file that is there
    Cancelled, // the user stopped the installation at the question
    Failed,    // an error was shown
};

struct Destination {
    DestinationOutcome outcome = DestinationOutcome::Failed;
    HFILE handle = 0;      // open on the temporary file while outcome is Write
    bool unnamed = false;  // the temporary has no name: it vanishes when closed unnamed
    std::string temporary; // the named temporary, where the file system keeps no unnamed file
    bool replaces = false; // a file of that name exists and will be saved before it is replaced
};

// Makes ready to write a member: directories, the newer-file question, the temporary file
// (announced in the log first, so that an interrupted run leaves nothing unknown behind).
Destination CreateDestination(const std::string& path, std::uint32_t attributes,
                              std::uint32_t dosDateTime);

// Puts a member whose data was written and checked in place under its name: the file it
// replaces is saved first, the name is logged as installed, the temporary takes the name. An
// unnamed temporary is named while still open; a named one only once it is closed.
// False, after the error box, when it could not; the original is then back in place.
bool CommitMember(const std::string& path, const Destination& destination);

// Deletes path as a file, then as a directory, then again after releasing a module held open
// for it; shows the access-denied error when all fail.
bool DeleteExisting(const std::string& path);

} // namespace ace
