// The Destination page's directory browser: the drive list with free space, the container of
// subdirectories of BrowsePath, and the entry field that Next reads.
#pragma once

#include "os2_pm.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Fills the drive list (the boot drive's row selected), sets up the directory list's columns,
// lists BrowsePath and resets the entry field to the previous installation's directory.
void InitialiseDestinationPage(HWND page);

// WM_CONTROL on the Destination page: a drive chosen or a directory row entered.
void DestinationControl(HWND page, USHORT id, USHORT notification, MPARAM mp2);

// What the selected packages take once unpacked: the bytes that land under the destination
// directory, the bytes that go elsewhere on the boot drive, and the longest member name below
// the destination (the destination plus that name must still be a valid path).
struct SpaceNeeded {
    std::uint64_t destinationBytes = 0;
    std::uint64_t bootBytes = 0;
    std::size_t longestName = 0;
};

// Adds up the unpacked sizes of the selected packages' members, read from the archives' headers
// in the program's own executable. Packages that cannot be read count as empty: extraction
// reports them.
SpaceNeeded SelectedPackagesSpace();

// Why Next cannot go on with the entry field's text: not a full path on a drive of this
// computer, a character OS/2 refuses in names, too long, a drive that is not there, a file in
// the way, or too little room on the destination or the boot drive. The text is the notice to
// show; none when the directory will do.
std::optional<std::string> DestinationProblem(const std::string& entryText,
                                              const SpaceNeeded& needed);
// The same, measuring the selected packages first.
std::optional<std::string> DestinationProblem(const std::string& entryText);
